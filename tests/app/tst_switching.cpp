// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/ptypair.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/timer.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

namespace {

// Points a Connection at a pty, as a restored session would.
void useDevice(ConnectionId id, const QString &path)
{
    con(id).Serial->setDevice(path);
}

// The switch reads the opposite way round from what its name suggests: unchecked is connected,
// checked is disconnected. The tests look at the outcome straight after this call, so opening the
// port, or failing to, is finished when it returns.
void switchOn(ConnectionId id)
{
    con(id).Switch->setChecked(false);
}

} // namespace

// Drives the connection switches of a real main window and checks port, log, caption and controls
// after each change. Where a test uses a pty it declares it before the AppFixture, so the window
// is destroyed first and the line does not hang up under an open connection.
class TstSwitching : public QObject
{
    Q_OBJECT
private slots:
    void onAndOff()
    {
        PtyPair pty;
        QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
        AppFixture app;
        const QString dev = pty.slavePath();
        const Connection &a = con(ConnectionId::A);
        useDevice(ConnectionId::A, dev);

        switchOn(ConnectionId::A);
        QVERIFY(a.Serial->Active());
        QCOMPARE(app.newLogLines(),
                 (QStringList{"Port " + dev + " connected", "Con A connected to " + dev}));
        QCOMPARE(a.Accord->ImageIndex(), 1);
        QCOMPARE(a.Accord->Caption(), "Con A - " + dev);
        QVERIFY(a.SendStrings->isEnabled());
        QVERIFY(!a.SendStrings->Checked());

        // The timer has to be running before the switch goes off, or the later check that
        // switching off stops it would prove nothing.
        a.SendStrings->setChecked(true);
        QVERIFY(a.Timer->Enabled());

        a.Switch->setChecked(true);
        QVERIFY(!a.Serial->Active());
        // newLogLines() returns the whole log after its heading on each call, not just the news,
        // so mid(2) skips the two lines that connecting wrote.
        QCOMPARE(app.newLogLines().mid(2),
                 (QStringList{"Port " + dev + " closed", "Con A disconnected"}));
        QCOMPARE(a.Accord->ImageIndex(), 2);
        QVERIFY(!a.SendStrings->Checked());
        QVERIFY(!a.SendStrings->isEnabled());
        QVERIFY(!a.Timer->Enabled());

        // Writing the position it has changes nothing.
        a.Switch->setChecked(true);
        // Two lines from connecting and two from disconnecting; a repeated switch-off would have
        // added more.
        QCOMPARE(app.newLogLines().size(), 4);
    }

    void secondConnectionOnAHeldDevice()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        AppFixture app;
        const QString dev = pty.slavePath();
        useDevice(ConnectionId::A, dev);
        useDevice(ConnectionId::B, dev);
        switchOn(ConnectionId::A);
        QVERIFY(con(ConnectionId::A).Serial->Active());

        QString boxText;
        QStringList logWhileOpen;
        bool switchShownOn = false;
        // The handler must be in place before the switch is thrown, because the error box holds up
        // setChecked() until it is accepted. What it sees is stored in locals and compared once
        // the call has returned.
        testutils::whenModalShown([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            boxText = box->text();
            logWhileOpen = app.newLogLines();
            switchShownOn = !con(ConnectionId::B).Switch->Checked();
            box->accept();
        });
        switchOn(ConnectionId::B);

        QCOMPARE(boxText, "An error occurred connecting Con B to " + dev +
                              "\n\rThe port is probably bound to another socket.");
        // While the box is open the switch still shows on and nothing is logged for B. The fall
        // back to off comes only after the box is accepted.
        QVERIFY(switchShownOn);
        QVERIFY(!logWhileOpen.contains("Con B disconnected"));
        QCOMPARE(app.newLogLines(),
                 (QStringList{"Port " + dev + " connected", "Con A connected to " + dev,
                              "Con B disconnected"}));
        const Connection &b = con(ConnectionId::B);
        QVERIFY(b.Switch->Checked());
        QCOMPARE(b.Accord->ImageIndex(), 2);
        QVERIFY(!b.SendStrings->isEnabled());

        // A is undisturbed: still open and receiving.
        QVERIFY(con(ConnectionId::A).Serial->Active());
        QVERIFY(pty.write("still here"));
        // The bytes arrive through the event loop, so the check has to be retried. Joining the
        // lines makes it independent of where the terminal breaks them.
        QTRY_COMPARE_WITH_TIMEOUT(con(ConnectionId::A).Term->Lines().join(QString()),
                                  QStringLiteral("still here"), 10000);
    }

    void missingDevice()
    {
        AppFixture app;
        useDevice(ConnectionId::C, QStringLiteral("/dev/pts/tetraline-no-such-device"));
        testutils::whenModalShown([](QWidget *modal) { static_cast<QDialog *>(modal)->accept(); });
        switchOn(ConnectionId::C);
        // The port was not opened, so there is no "connected" or "closed" line for it, only the
        // switch falling back.
        QCOMPARE(app.newLogLines(), QStringList{"Con C disconnected"});
        QVERIFY(con(ConnectionId::C).Switch->Checked());
    }

    void closingTheWindowSwitchesOff()
    {
        PtyPair ptyB;
        PtyPair ptyD;
        QVERIFY(ptyB.isValid() && ptyD.isValid());
        AppFixture app;
        useDevice(ConnectionId::B, ptyB.slavePath());
        useDevice(ConnectionId::D, ptyD.slavePath());
        switchOn(ConnectionId::B);
        switchOn(ConnectionId::D);
        const int before = app.newLogLines().size();
        // Keeps the window object alive after close(), since the log and the switches are still
        // read from it below.
        FmMain->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(FmMain->close());
        // Connections are shut in letter order, and each port is closed before its connection is
        // reported as disconnected.
        QCOMPARE(app.newLogLines().mid(before),
                 (QStringList{"Port " + ptyB.slavePath() + " closed", "Con B disconnected",
                              "Port " + ptyD.slavePath() + " closed", "Con D disconnected"}));
        // A and C were not switched on, so this also shows that closing leaves idle connections
        // off.
        for (ConnectionId id : AllConnections) {
            QVERIFY(con(id).Switch->Checked());
            QVERIFY(!con(id).Serial->Active());
        }
    }

    void hangUp_data()
    {
        QTest::addColumn<bool>("receiving");
        QTest::newRow("idle") << false;
        QTest::newRow("while receiving") << true;
    }
    void hangUp()
    {
        QFETCH(bool, receiving);
        PtyPair ptyA;
        PtyPair ptyB;
        QVERIFY(ptyA.isValid() && ptyB.isValid());
        AppFixture app;
        const QString dev = ptyA.slavePath();
        useDevice(ConnectionId::A, dev);
        useDevice(ConnectionId::B, ptyB.slavePath());
        switchOn(ConnectionId::A);
        switchOn(ConnectionId::B);
        const Connection &a = con(ConnectionId::A);
        // Created after both lines are open, so it counts only what A reports from here on.
        QSignalSpy statuses(a.Serial, &TLazSerial::OnStatus);
        if (receiving) {
            QVERIFY(ptyA.write(QByteArray(4096, 'x')));
            // One line in the terminal shows that reception has begun, not that all 4096 bytes are
            // through, so the hang-up may fall in the middle of the data.
            QTRY_VERIFY_WITH_TIMEOUT(a.Term->lineCount() > 0, 10000);
        }
        ptyA.closeMaster();

        // No code here touches the switch: the connection has to notice the loss and switch itself
        // off.
        QTRY_VERIFY_WITH_TIMEOUT(a.Switch->Checked(), 10000);
        QVERIFY(!a.Serial->Active());
        // A lost line must be handled without a box, which would wait for a user.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        const QStringList log = app.newLogLines();
        QCOMPARE(log.count("Con A disconnected"), 1);
        QCOMPARE(log.count("Port " + dev + " closed"), 1);
        QVERIFY(log.indexOf("Port " + dev + " closed") < log.indexOf("Con A disconnected"));

        // Nothing more comes from the dead line; B keeps working meanwhile.
        const int reportsAfter = int(statuses.count());
        // Waiting for B's text runs the event loop, which gives A the chance to send a late report
        // that the next check would catch.
        QVERIFY(ptyB.write("alive"));
        QTRY_COMPARE_WITH_TIMEOUT(con(ConnectionId::B).Term->Lines().join(QString()),
                                  QStringLiteral("alive"), 10000);
        QCOMPARE(int(statuses.count()), reportsAfter);
        QCOMPARE(app.newLogLines().count("Con A disconnected"), 1);
    }
};

TETRALINE_TEST(TstSwitching);
#include "tst_switching.moc"
