// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/ptypair.h"
#include "common/testutils.h"
#include "connection/openfailure.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/ecswitch.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A pty nobody may open: mode 000, and for root the capabilities that would ignore it set
// aside, so the open itself is refused as it is for a user outside the device's group.
class LockedPty
{
public:
    // Leaves m_reduced false when a step fails, and ok() then reports it. The header's process id
    // 0 means the calling thread, so the rest of the process keeps its rights.
    LockedPty()
        : m_path(QFile::encodeName(m_pty.slavePath()))
    {
        if (!m_pty.isValid() || ::chmod(m_path.constData(), 0) != 0)
            return;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        // Works on a copy, as the destructor needs the saved set unchanged. Just the effective
        // bits are cleared: the permitted ones stay, and without them the capabilities could not
        // be raised again. Both capability numbers are below 32 and so lie in the first of the two
        // structs.
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, m_saved, sizeof reduced);
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_reduced = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    // Undoes only what was done. The pty is a member and is destroyed after this body, so its path
    // still exists for the chmod.
    ~LockedPty()
    {
        if (m_reduced)
            syscall(SYS_capset, &m_header, m_saved);
        ::chmod(m_path.constData(), 0620);
    }
    // A copy would put the rights back a second time, while the other object still counts on them
    // being gone.
    LockedPty(const LockedPty &) = delete;
    LockedPty &operator=(const LockedPty &) = delete;

    bool ok() const
    {
        // Asks the system instead of relying on the steps above. AT_EACCESS tests with the
        // effective rights, which are the ones lowered here.
        return m_reduced && ::faccessat(AT_FDCWD, m_path.constData(), R_OK, AT_EACCESS) != 0;
    }
    QString slavePath() const { return m_pty.slavePath(); }

private:
    // Has to be declared before m_path, whose initialiser reads the slave path from it.
    PtyPair m_pty;
    QByteArray m_path;
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the capability calls fills two structs, 32 capabilities in each.
    __user_cap_data_struct m_saved[2]{};
    bool m_reduced = false;
};

// Switches C on to `device` and returns the error box's detailed text.
QString detailOfFailedSwitchOn(const QString &device)
{
    con(ConnectionId::C).Serial->setDevice(device);
    // The two fallback texts tell a missing box from a modal window of another kind; neither
    // matches a reason the tests expect.
    QString detail = QStringLiteral("no box");
    // Armed before the switch is moved, because the modal box holds up setChecked() until this
    // action accepts it. The local text is captured by reference, so the action has to run before
    // the function returns.
    testutils::whenModalShown([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        detail = box ? box->detailedText() : QStringLiteral("not a message box");
        static_cast<QDialog *>(modal)->accept();
    });
    // Unchecked is the "on" position of this switch, so false starts the connection.
    con(ConnectionId::C).Switch->setChecked(false);
    return detail;
}

} // namespace

class TstOpenFailure : public QObject
{
    Q_OBJECT
private slots:
    void reasons()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString missing = dir.filePath("ttyUSB9");
        QCOMPARE(openFailureReason(missing),
                 "No such device: " + missing +
                     " does not exist. Is the device plugged in, and is the name right?");

        // The link itself exists but its target does not; the message has to name both, so that
        // the user sees which device is gone.
        const QString dangling = dir.filePath("by-id-link");
        QVERIFY(QFile::link(missing, dangling));
        QCOMPARE(openFailureReason(dangling), "No such device: " + dangling + " is a link to " +
                                                  missing + ", which does not exist.");

        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QCOMPARE(openFailureReason(plain.fileName()),
                 "Not a serial device: " + plain.fileName() + " is not a character device.");
        QCOMPARE(openFailureReason(dir.path()),
                 "Not a serial device: " + dir.path() + " is not a character device.");

        // Unlike the paths above, this one exists and is a character device, which leaves Busy as
        // the expected answer.
        PtyPair pty;
        QVERIFY(pty.isValid());
        QVERIFY(openFailureReason(pty.slavePath()).startsWith("Busy: " + pty.slavePath()));

        LockedPty locked;
        // Stops here if the rights could not be lowered, as the reason would then be a different
        // one.
        QVERIFY(locked.ok());
        const QString denied = openFailureReason(locked.slavePath());
        QVERIFY2(denied.startsWith("Permission denied: this user may not read and write " +
                                   locked.slavePath()),
                 qPrintable(denied));
        QVERIFY(denied.contains("sudo usermod -aG dialout $USER"));
    }

    // The box keeps its text; the detail comes from the device that was tried.
    void errorBoxDetail()
    {
        AppFixture app;
        const QString missing = "/dev/pts/tetraline-no-such-device";
        QVERIFY(detailOfFailedSwitchOn(missing).startsWith("No such device: " + missing));
        // After the failed start the switch is back at checked, its "off" position, which the
        // second attempt needs in order to change again.
        QVERIFY(con(ConnectionId::C).Switch->Checked());

        // Declared after the fixture, so the rights are restored before the fixture is torn down.
        LockedPty locked;
        QVERIFY(locked.ok());
        QVERIFY(detailOfFailedSwitchOn(locked.slavePath())
                    .startsWith("Permission denied: this user may not read and write " +
                                locked.slavePath()));
        QVERIFY(con(ConnectionId::C).Switch->Checked());
        // One line for each of the two failed attempts, and nothing else.
        QCOMPARE(app.newLogLines(), (QStringList{"Con C disconnected", "Con C disconnected"}));
    }
};

TETRALINE_TEST(TstOpenFailure);
#include "tst_openfailure.moc"
