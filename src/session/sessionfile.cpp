// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/sessionfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Works out where the session file lives. defaultSessionFile gathers the program path, whether its
// folder is writable and the configuration folder, and sessionFileFor chooses between them from
// its arguments alone.
QString sessionFileBeside(const QString &programFile)
{
    const QFileInfo info(programFile);
    const QString name = info.fileName();
    // Only the last dot counts: "tool.v2.exe" becomes "tool.v2.ini".
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot < 0 ? name : name.left(dot);
    return QDir(info.path()).filePath(base + QStringLiteral(".ini"));
}

QString sessionFileFor(const QString &programFile, bool folderWritable, const QString &configHome)
{
    const QString beside = sessionFileBeside(programFile);
    if (folderWritable)
        return beside;
    return QDir(configHome).filePath(QStringLiteral("tetraline/") + QFileInfo(beside).fileName());
}

QString userConfigHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative path is ignored, as it would depend on the current folder.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::home().filePath(QStringLiteral(".config"));
}

QString defaultSessionFile()
{
    const QString program = QCoreApplication::applicationFilePath();
    // Tests the folder, not an ini file that may already be in it.
    const bool writable = QFileInfo(QFileInfo(program).absolutePath()).isWritable();
    return sessionFileFor(program, writable, userConfigHome());
}
