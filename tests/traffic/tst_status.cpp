// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/ptypair.h"
#include "common/scriptedline.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/memo.h"
#include "traffic/status.h"

#include <QMessageBox>
#include <QTest>

namespace {

// Scripted lines never reach a device; the name only shows in the log.
const QString kScripted = QStringLiteral("/dev/scripted-line");

} // namespace

// Where a test needs chosen pin states it installs a scripted line, and the guard is declared
// before the AppFixture so that it is in place when the application is built and outlives it. Only
// the last test opens a real pseudo terminal.
class TstStatus : public QObject
{
    Q_OBJECT
private slots:
    void lines_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("close") << int(LazSerial::HR_SerialClose) << "/dev/ttyUSB0"
                               << "Port /dev/ttyUSB0 closed";
        QTest::newRow("connect") << int(LazSerial::HR_Connect) << "\\\\.\\COM3"
                                 << "Port \\\\.\\COM3 connected";
        // An empty value still leaves the blank after the colon.
        QTest::newRow("canread") << int(LazSerial::HR_CanRead) << ""
                                 << "CanRead : ";
        QTest::newRow("canwrite") << int(LazSerial::HR_CanWrite) << ""
                                  << "CanWrite : ";
        QTest::newRow("readcount") << int(LazSerial::HR_ReadCount) << "5"
                                   << "ReadCount : 5";
        QTest::newRow("writecount") << int(LazSerial::HR_WriteCount) << "38"
                                    << "WriteCount : 38";
        QTest::newRow("wait") << int(LazSerial::HR_Wait) << "10"
                              << "Wait : 10";
    }
    void lines()
    {
        QFETCH(int, reason);
        QFETCH(QString, value);
        QFETCH(QString, line);
        QCOMPARE(statusLine(THookSerialReason(reason), value), std::optional<QString>(line));
    }

    void unknownReasonAddsNoLine()
    {
        // A reason without a text gives no value at all, not an empty string, so the handler
        // called below has nothing to log.
        QCOMPARE(statusLine(THookSerialReason(7), QStringLiteral("x")), std::nullopt);
        AppFixture app;
        FmMain->Serial_Status(nullptr, THookSerialReason(42), QStringLiteral("x"));
        QCOMPARE(app.newLogLines(), QStringList{});
    }

    void handshakeBoxesAsBound()
    {
        AppFixture app;
        TBlockSerial *a = con(ConnectionId::A).Serial->SynSer();
        con(ConnectionId::A).CTS->setChecked(true);
        QVERIFY(a->TestCTS());
        con(ConnectionId::A).DSR->setChecked(true);
        QVERIFY(a->TestDSR());
        // C's and D's boxes apply A's boxes again; B's have no handler at all.
        con(ConnectionId::C).CTS->setChecked(true);
        // With its signals blocked, A's box changes without its own handler running, so A's line
        // still tests CTS. Only the change of D's box afterwards can carry the cleared state over,
        // and it must take A's state, not D's own checked one.
        con(ConnectionId::A).CTS->blockSignals(true);
        con(ConnectionId::A).CTS->setChecked(false);
        con(ConnectionId::A).CTS->blockSignals(false);
        con(ConnectionId::D).CTS->setChecked(true);
        QVERIFY(!a->TestCTS());
        con(ConnectionId::B).DSR->setChecked(false);
        QVERIFY(a->TestDSR());
        // C's and D's CTS boxes are checked by now, yet their own lines must not have started
        // testing anything.
        for (ConnectionId id : {ConnectionId::B, ConnectionId::C, ConnectionId::D}) {
            QVERIFY(!con(id).Serial->SynSer()->TestCTS());
            QVERIFY(!con(id).Serial->SynSer()->TestDSR());
        }
    }

    void controlLineTestRefusesTheOpen_data()
    {
        QTest::addColumn<bool>("testCts");
        QTest::addColumn<int>("pins");
        // Each row raises just the pin that is not tested, so a test that looked at the wrong pin
        // would let the open succeed.
        QTest::newRow("cts inactive") << true << int(QSerialPort::DataSetReadySignal);
        QTest::newRow("dsr inactive") << false << int(QSerialPort::ClearToSendSignal);
    }
    void controlLineTestRefusesTheOpen()
    {
        QFETCH(bool, testCts);
        QFETCH(int, pins);
        LineFactoryGuard<ScriptedLine> lines;
        lines.setup = [pins](ScriptedLine &l) { l.pins = QSerialPort::PinoutSignals(pins); };
        AppFixture app;
        const Connection &a = con(ConnectionId::A);
        a.Serial->setDevice(kScripted);
        (testCts ? a.CTS : a.DSR)->setChecked(true);

        QString boxText;
        // This has to be set up before the switch is moved: the message box is modal, and
        // setChecked() would not return until something accepts it.
        testutils::whenModalShown([&](QWidget *modal) {
            boxText = static_cast<QMessageBox *>(modal)->text();
            static_cast<QMessageBox *>(modal)->accept();
        });
        // The switch works the other way round from its name: unchecked opens the connection,
        // checked closes it.
        a.Switch->setChecked(false);
        QCOMPARE(boxText, "An error occurred connecting Con A to " + kScripted +
                              "\n\rThe port is probably bound to another socket.");
        const QStringList log = app.newLogLines();
        // The port itself does open and logs so; the refusal comes from the control line test
        // after that. This is why the log must not speak of a device that could not be opened,
        // although the box reports an error.
        QCOMPARE(log.first(), "Port " + kScripted + " connected");
        QCOMPARE(log.last(), QStringLiteral("Con A disconnected"));
        QVERIFY(!log.join(QString()).contains(QLatin1String("Could not open device")));
        // After the refusal the switch has to be back in its closed position, in step with the
        // inactive port.
        QVERIFY(a.Switch->Checked());
        QVERIFY(!a.Serial->Active());
    }

    void controlLineTestRefusesTransfers()
    {
        LineFactoryGuard<ScriptedLine> lines;
        // Only CTS is raised, so the port opens while nothing is tested and starts refusing once
        // the DSR box is checked.
        lines.setup = [](ScriptedLine &l) { l.pins = QSerialPort::ClearToSendSignal; };
        AppFixture app;
        const Connection &a = con(ConnectionId::A);
        a.Serial->setDevice(kScripted);
        a.Switch->setChecked(false);
        QVERIFY(a.Serial->Active());
        ScriptedLine *line = lines.line();
        QVERIFY(line);

        a.DSR->setChecked(true); // DSR is inactive from now on: transfers are refused
        // Taken after the box is checked, so that only lines logged by the refused transfers are
        // looked at. "Count" matches both ReadCount and WriteCount.
        const int before = int(app.newLogLines().size());
        a.Serial->WriteBytes("refused");
        QVERIFY(line->written.isEmpty());
        line->receive("waiting");
        QCOMPARE(a.Serial->ReadWaiting(), QByteArray());
        QVERIFY(!app.newLogLines().mid(before).join(QString()).contains(QLatin1String("Count")));

        a.DSR->setChecked(false);
        a.Serial->WriteBytes("let through");
        // Equality also shows that the refused bytes were dropped and not kept for later; the 11
        // logged next is the length of "let through" alone.
        QCOMPARE(line->written, QByteArray("let through"));
        QCOMPARE(app.newLogLines().last(), QStringLiteral("WriteCount : 11"));
    }

    void indicatorPanels_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("pins");
        QTest::addColumn<QList<TColor>>("colours"); // Panel12, 13, 15, 16, 17
        // The closed row raises all four pins to show that an open port, and not the pins alone,
        // decides whether a panel lights up.
        const int all = int(QSerialPort::DataCarrierDetectSignal | QSerialPort::ClearToSendSignal |
                            QSerialPort::DataSetReadySignal | QSerialPort::RingIndicatorSignal);
        QTest::newRow("closed") << false << all
                                << QList<TColor>{clDefault, clDefault, clDefault, clDefault,
                                                 clDefault};
        QTest::newRow("open, nothing")
            << true << 0 << QList<TColor>{clDefault, clDefault, clDefault, clDefault, clRed};
        // Carrier colours two panels, Panel12 and Panel16. Panel17 is red in each row with an open
        // port, whatever the pins.
        QTest::newRow("carrier") << true << int(QSerialPort::DataCarrierDetectSignal)
                                 << QList<TColor>{clRed, clDefault, clDefault, clRed, clRed};
        QTest::newRow("cts and dsr")
            << true << int(QSerialPort::ClearToSendSignal | QSerialPort::DataSetReadySignal)
            << QList<TColor>{clDefault, clRed, clRed, clDefault, clRed};
        // Ring has no panel among the five, so the result equals that of an open port with no pins
        // raised.
        QTest::newRow("ring only")
            << true << int(QSerialPort::RingIndicatorSignal)
            << QList<TColor>{clDefault, clDefault, clDefault, clDefault, clRed};
    }
    void indicatorPanels()
    {
        QFETCH(bool, open);
        QFETCH(int, pins);
        QFETCH(QList<TColor>, colours);
        LineFactoryGuard<ScriptedLine> lines;
        lines.setup = [pins](ScriptedLine &l) { l.pins = QSerialPort::PinoutSignals(pins); };
        AppFixture app;
        const Connection &a = con(ConnectionId::A);
        a.Serial->setDevice(kScripted);
        if (open)
            a.Switch->setChecked(false);
        // Panel14 gets a colour that none of the rows expect, so any write to it by the click
        // would show.
        FmMain->Panel14->setColor(clBlue);
        FmMain->Button1Click(nullptr);
        const QList<TPanel *> panels{FmMain->Panel12, FmMain->Panel13, FmMain->Panel15,
                                     FmMain->Panel16, FmMain->Panel17};
        for (int i = 0; i < panels.size(); ++i)
            QCOMPARE(panels[i]->Color(), colours[i]);
        QCOMPARE(FmMain->Panel14->Color(), clBlue);
    }

    void connectAndCloseLinesFrameTheSwitchLines()
    {
        // Declared before the fixture, so the pseudo terminal is destroyed only after the
        // application that uses it.
        PtyPair pty;
        QVERIFY(pty.isValid());
        AppFixture app;
        const Connection &d = con(ConnectionId::D);
        d.Serial->setDevice(pty.slavePath());
        d.Switch->setChecked(false);
        d.Switch->setChecked(true);
        const QString dev = pty.slavePath();
        // The whole log is compared, so order counts: the port's own line comes before the
        // connection's line both on opening and on closing.
        QCOMPARE(app.newLogLines(),
                 (QStringList{"Port " + dev + " connected", "Con D connected to " + dev,
                              "Port " + dev + " closed", "Con D disconnected"}));
    }
};

TETRALINE_TEST(TstStatus);
#include "tst_status.moc"
