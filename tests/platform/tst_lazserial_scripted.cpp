// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/scriptedline.h"
#include "common/statusreports.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/serial/serialline.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using testutils::statusReports;

namespace {

using Pins = QSerialPort::PinoutSignals;

} // namespace

// The component over a scripted line: modem inputs, the control-line test, refusals, stalls.
class TstLazSerialScripted : public QObject
{
    Q_OBJECT

    std::unique_ptr<LineFactoryGuard<ScriptedLine>> m_lines;

    ScriptedLine *line() const { return m_lines->line(); }

private slots:
    void init() { m_lines = std::make_unique<LineFactoryGuard<ScriptedLine>>(); }
    void cleanup() { m_lines.reset(); }

    void openSequence()
    {
        TLazSerial serial;
        serial.setDevice(QStringLiteral("COM3"));
        serial.setBaudRate(LazSerial::br115200);
        serial.setDataBits(LazSerial::db7bits);
        serial.setParity(LazSerial::pMark);
        serial.setStopBits(LazSerial::sbTwo);
        serial.setFlowControl(LazSerial::fcHardware);
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        serial.setActive(true);

        QCOMPARE(line()->openedPath, serialDevicePath(QStringLiteral("COM3")));
        QCOMPARE(statusReports(status),
                 QStringList{QStringLiteral("HR_Connect:") + line()->openedPath});
        QVERIFY(line()->rts && line()->dtr);
        QCOMPARE(line()->clears, QList<QSerialPort::Directions>{QSerialPort::AllDirections});
        QCOMPARE(line()->config.baudRate, 115200);
        QCOMPARE(line()->config.dataBits, int(QSerialPort::Data7));
        QCOMPARE(line()->config.parity, int(QSerialPort::MarkParity));
        QCOMPARE(line()->config.stopBits, int(QSerialPort::TwoStop));
        QCOMPARE(line()->config.flowControl, int(QSerialPort::HardwareControl));

        serial.setActive(false);
        QVERIFY(!line()->isOpen());
        QVERIFY(!line()->rts && !line()->dtr);
        QCOMPARE(statusReports(status).last(),
                 QStringLiteral("HR_SerialClose:") + line()->openedPath);
    }

    void controlLineTestAtOpen_data()
    {
        QTest::addColumn<bool>("testCTS");
        QTest::addColumn<bool>("testDSR");
        QTest::addColumn<Pins>("pins");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no test, no inputs") << false << false << Pins() << true;
        QTest::newRow("CTS wanted, absent")
            << true << false << Pins(QSerialPort::DataSetReadySignal) << false;
        QTest::newRow("CTS wanted, present")
            << true << false << Pins(QSerialPort::ClearToSendSignal) << true;
        QTest::newRow("DSR wanted, absent")
            << false << true << Pins(QSerialPort::ClearToSendSignal) << false;
        QTest::newRow("DSR wanted, present")
            << false << true << Pins(QSerialPort::DataSetReadySignal) << true;
        QTest::newRow("both wanted, DSR absent")
            << true << true << Pins(QSerialPort::ClearToSendSignal) << false;
        QTest::newRow("both wanted, both present")
            << true << true
            << Pins(QSerialPort::ClearToSendSignal | QSerialPort::DataSetReadySignal) << true;
    }
    void controlLineTestAtOpen()
    {
        QFETCH(bool, testCTS);
        QFETCH(bool, testDSR);
        QFETCH(Pins, pins);
        QFETCH(bool, opens);
        TLazSerial serial;
        serial.setDevice(QStringLiteral("/dev/ttyUSB7"));
        serial.SynSer()->setTestCTS(testCTS);
        serial.SynSer()->setTestDSR(testDSR);
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        m_lines->setup = [pins](ScriptedLine &l) { l.pins = pins; };

        if (opens) {
            serial.setActive(true);
        } else {
            try {
                serial.setActive(true);
                QFAIL("no exception");
            } catch (const ESerialError &e) {
                QCOMPARE(e.message(), QStringLiteral("Could not open device /dev/ttyUSB7"));
            }
        }
        QCOMPARE(statusReports(status), QStringList{QStringLiteral("HR_Connect:/dev/ttyUSB7")});
        QCOMPARE(serial.Active(), opens);
        QCOMPARE(serial.SynSer()->PortOpened(), opens);
        QCOMPARE(line()->isOpen(), opens);
        // Never active, so switching off does nothing.
        serial.setActive(false);
        QCOMPARE(status.size(), opens ? 2 : 1);
    }

    void controlLineTestOnTransfers()
    {
        TLazSerial serial;
        serial.setActive(true);
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        serial.SynSer()->setTestCTS(true);

        QCOMPARE(serial.WriteBytes("held"), 4);
        line()->receive("waiting");
        QCOMPARE(serial.ReadWaiting(), QByteArray());
        QCOMPARE(status.size(), 0);
        QVERIFY(line()->written.isEmpty());

        line()->pins = QSerialPort::ClearToSendSignal;
        QCOMPARE(serial.ReadWaiting(), QByteArray("waiting"));
        QCOMPARE(serial.WriteBytes("sent"), 4);
        QCOMPARE(line()->written, QByteArray("sent"));
        QCOMPARE(statusReports(status), (QStringList{QStringLiteral("HR_ReadCount:7"),
                                                     QStringLiteral("HR_WriteCount:4")}));
    }

    void modemStatus_data()
    {
        QTest::addColumn<Pins>("pins");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("modemSignals");
        QTest::addColumn<bool>("carrier");
        QTest::newRow("none") << Pins() << 0 << 0 << false;
        QTest::newRow("CTS") << Pins(QSerialPort::ClearToSendSignal) << 16 << 4 << false;
        QTest::newRow("DSR") << Pins(QSerialPort::DataSetReadySignal) << 32 << 8 << false;
        QTest::newRow("RI") << Pins(QSerialPort::RingIndicatorSignal) << 64 << 1 << false;
        QTest::newRow("carrier") << Pins(QSerialPort::DataCarrierDetectSignal) << 128 << 2 << true;
        QTest::newRow("CTS and DSR")
            << Pins(QSerialPort::ClearToSendSignal | QSerialPort::DataSetReadySignal) << 48 << 12
            << false;
        QTest::newRow("all, and outputs")
            << Pins(QSerialPort::ClearToSendSignal | QSerialPort::DataSetReadySignal |
                    QSerialPort::RingIndicatorSignal | QSerialPort::DataCarrierDetectSignal |
                    QSerialPort::RequestToSendSignal | QSerialPort::DataTerminalReadySignal)
            << 240 << 15 << true;
    }
    void modemStatus()
    {
        QFETCH(Pins, pins);
        QFETCH(int, status);
        QFETCH(int, modemSignals);
        QFETCH(bool, carrier);
        m_lines->setup = [pins](ScriptedLine &l) { l.pins = pins; };
        TLazSerial serial;
        QCOMPARE(serial.SynSer()->QueryModemStatus(), 0);
        QCOMPARE(serial.ModemSignals(), 0);
        QVERIFY(!serial.SynSer()->CarrierDetected());

        serial.setActive(true);
        QCOMPARE(serial.SynSer()->QueryModemStatus(), status);
        QCOMPARE(serial.ModemSignals(), modemSignals);
        QCOMPARE(serial.SynSer()->CarrierDetected(), carrier);
    }

    // Each input comes from its own query, in the order CTS, carrier, RI, DSR.
    void modemSignalsQueryEachInput()
    {
        TLazSerial serial;
        serial.setActive(true);
        line()->pinSequence = {QSerialPort::ClearToSendSignal, QSerialPort::DataCarrierDetectSignal,
                               QSerialPort::RingIndicatorSignal, QSerialPort::DataSetReadySignal};
        const int queries = line()->modemQueries;
        QCOMPARE(serial.ModemSignals(), 15);
        QCOMPARE(line()->modemQueries - queries, 4);
    }

    void dataEvent()
    {
        TLazSerial serial;
        serial.setActive(true);
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        QList<QByteArray> chunks;
        connect(&serial, &TLazSerial::OnRxData, this, [&] { chunks << serial.ReadWaiting(); });
        line()->receive("one");
        line()->receive("two");
        QTRY_VERIFY_WITH_TIMEOUT(!chunks.isEmpty(), 5000);
        QCOMPARE(chunks, QList<QByteArray>{"onetwo"});
        QCOMPARE(statusReports(status),
                 (QStringList{QStringLiteral("HR_CanRead:"), QStringLiteral("HR_ReadCount:6")}));

        // A handler that takes nothing is not called again until more arrives.
        serial.SynSer()->setTestDSR(true);
        line()->receive("kept");
        QTRY_COMPARE_WITH_TIMEOUT(chunks.size(), 2, 5000);
        serial.SynSer()->setTestDSR(false);
        line()->receive("more");
        QTRY_COMPARE_WITH_TIMEOUT(chunks.size(), 3, 5000);
        QCOMPARE(chunks, (QList<QByteArray>{"onetwo", "", "keptmore"}));
    }

    // A driver that never sends: the write gives up after DeadlockTimeout and drops the rest.
    void writeStalls()
    {
        TLazSerial serial;
        serial.SynSer()->setDeadlockTimeout(200);
        serial.setActive(true);
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        line()->stallWrites = true;
        line()->clears.clear();

        QCOMPARE(serial.WriteBytes("stuck"), 5);
        QVERIFY(line()->waitedMs > 0 && line()->waitedMs <= 200);
        QVERIFY(line()->pendingOutput.isEmpty());
        QCOMPARE(line()->clears, QList<QSerialPort::Directions>{QSerialPort::Output});
        QCOMPARE(statusReports(status), QStringList{QStringLiteral("HR_WriteCount:0")});

        line()->stallWrites = false;
        QCOMPARE(serial.WriteBytes("next"), 4);
        QCOMPARE(line()->written, QByteArray("next"));
    }

    void deviceLostOnce()
    {
        TLazSerial serial;
        serial.setActive(true);
        QSignalSpy lost(&serial, &TLazSerial::DeviceLost);
        QSignalSpy data(&serial, &TLazSerial::OnRxData);
        line()->receive("late");
        line()->loseDevice(50);
        QCOMPARE(lost.size(), 0); // queued, never from inside the line's call
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 5000);
        QCOMPARE(data.size(), 0);
        QVERIFY(!line()->isOpen());
        QVERIFY(serial.Active());
        line()->loseDevice(50);
        QCoreApplication::processEvents();
        QCOMPARE(lost.size(), 1);

        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        serial.setActive(false);
        QCOMPARE(statusReports(status),
                 QStringList{QStringLiteral("HR_SerialClose:") + line()->openedPath});

        // The next open listens again and reports a new loss.
        serial.setActive(true);
        line()->loseDevice(1);
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 2, 5000);
    }

    // Unsupported calls (modem lines on a pty) and timeouts do not mean the device has gone.
    void otherErrorsAreNoLoss()
    {
        TLazSerial serial;
        serial.setActive(true);
        QSignalSpy lost(&serial, &TLazSerial::DeviceLost);
        QByteArray received;
        connect(&serial, &TLazSerial::OnRxData, this, [&] { received += serial.ReadWaiting(); });
        for (const auto e : {QSerialPort::UnsupportedOperationError, QSerialPort::TimeoutError,
                             QSerialPort::WriteError, QSerialPort::UnknownError})
            emit line()->errorOccurred(e);
        line()->receive("fine");
        QTRY_COMPARE_WITH_TIMEOUT(received, QByteArray("fine"), 5000);
        QCOMPARE(lost.size(), 0);
    }

    void refusedSettings()
    {
        m_lines->setup = [](ScriptedLine &l) { l.refuseSettings = true; };
        TLazSerial serial;
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        serial.setBaudRate(LazSerial::br256000);
        serial.setActive(true);
        serial.setParity(LazSerial::pSpace);
        QVERIFY(serial.Active());
        QCOMPARE(serial.BaudRate(), LazSerial::br256000);
        QCOMPARE(serial.Parity(), LazSerial::pSpace);
        QCOMPARE(status.size(), 1);
    }

    // A damaged session file can write any number through the property system.
    void valuesOutsideTheEnumerations_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<int>("value");
        for (const char *p : {"BaudRate", "DataBits", "Parity", "StopBits", "FlowControl"}) {
            QTest::addRow("%s -1", p) << QByteArray(p) << -1;
            QTest::addRow("%s 18", p) << QByteArray(p) << 18;
        }
    }
    void valuesOutsideTheEnumerations()
    {
        QFETCH(QByteArray, property);
        QFETCH(int, value);
        TLazSerial serial;
        serial.setActive(true);
        const LineConfig before = line()->config;
        const QVariant kept = serial.property(property);
        serial.setProperty(property, value);
        QCOMPARE(serial.property(property), kept);
        QCOMPARE(line()->config.baudRate, before.baudRate);
        QCOMPARE(line()->config.parity, before.parity);
    }

    // Destroyed while open: the device is let go without a report into a dying owner.
    void destroyedWhileOpen()
    {
        auto serial = std::make_unique<TLazSerial>();
        serial->setActive(true);
        QSignalSpy status(serial.get(), &TLazSerial::OnStatus);
        const QPointer<ScriptedLine> scripted = line();
        serial.reset();
        QVERIFY(!scripted);
        QCOMPARE(status.size(), 0);
    }

    void devicePath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("path");
        const auto row = [](const char *tag, const char *name, bool windows, const char *path) {
            QTest::newRow(tag) << QString::fromLatin1(name) << windows << QString::fromLatin1(path);
        };
        row("COM1", "COM1", false, "/dev/ttyS0");
        row("lower case", "com3", false, "/dev/ttyS2");
        row("mixed case", "Com12", false, "/dev/ttyS11");
        row("leading zero", "COM03", false, "/dev/ttyS2");
        row("COM0", "COM0", false, "/dev/COM0");
        row("COM alone", "COM", false, "/dev/COM");
        row("not a number", "COM1a", false, "/dev/COM1a");
        row("sign", "COM+1", false, "/dev/COM+1");
        row("bare name", "ttyUSB0", false, "/dev/ttyUSB0");
        row("path", "/dev/pts/4", false, "/dev/pts/4");
        row("relative path", "./link", false, "./link");
        row("win COM3", "COM3", true, "\\\\.\\COM3");
        row("win lower case", "com12", true, "\\\\.\\COM12");
        row("win leading zero", "COM007", true, "\\\\.\\COM7");
        row("win COM0", "COM0", true, "COM0");
        row("win other", "USB1", true, "USB1");
        row("win huge", "COM99999999999", true, "COM99999999999");
    }
    void devicePath()
    {
        QFETCH(QString, name);
        QFETCH(bool, windows);
        QFETCH(QString, path);
        QCOMPARE(serialDevicePath(name, windows ? DeviceNaming::Windows : DeviceNaming::Unix),
                 path);
    }
};

TETRALINE_TEST(TstLazSerialScripted);
#include "tst_lazserial_scripted.moc"
