// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/openfailure.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
// Explains a failed open by asking the file system about the device path in stages, returning at
// the first stage that gives a reason. The order matters: each later message takes for granted
// that the earlier checks passed. On systems other than Unix the result is an empty string.
QString openFailureReason(const QString &devicePath)
{
    const QByteArray path = QFile::encodeName(devicePath);
    struct stat link = {};
    // lstat examines the link itself, so a dangling link passes here and is caught by the stat
    // below, which follows it.
    if (lstat(path.constData(), &link) != 0) {
        if (errno == ENOENT)
            return QStringLiteral("No such device: %1 does not exist. Is the device plugged in, "
                                  "and is the name right?")
                .arg(devicePath);
        return QStringLiteral("%1: %2.").arg(devicePath, QString::fromLocal8Bit(strerror(errno)));
    }
    struct stat target = {};
    if (stat(path.constData(), &target) != 0) {
        return QStringLiteral("No such device: %1 is a link to %2, which does not exist.")
            .arg(devicePath, QFileInfo(devicePath).symLinkTarget());
    }
    if (!S_ISCHR(target.st_mode))
        return QStringLiteral("Not a serial device: %1 is not a character device.").arg(devicePath);
    // The open runs with the effective user and its capabilities; ask as that user.
    if (faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0) {
        // Only EACCES leads to the advice about groups; another error, such as EROFS, is reported
        // in the system's own words.
        if (errno != EACCES)
            return QStringLiteral("%1: %2.").arg(devicePath,
                                                 QString::fromLocal8Bit(strerror(errno)));
        const QFileInfo info(devicePath);
        return QStringLiteral("Permission denied: this user may not read and write %1 (owner "
                              "\"%2\", group \"%3\"). Serial devices usually belong to the group "
                              "\"dialout\": add yourself with \"sudo usermod -aG dialout $USER\" "
                              "and log in again.")
            .arg(devicePath, info.owner(), info.group());
    }
    // An inference, not a test: it is what remains once existence, type and access have been ruled
    // out.
    return QStringLiteral("Busy: %1 exists and this user may read and write it, so it is most "
                          "likely held by another Connection or program.")
        .arg(devicePath);
}
#else
QString openFailureReason(const QString &)
{
    return {};
}
#endif
