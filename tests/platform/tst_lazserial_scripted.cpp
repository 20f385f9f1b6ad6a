// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/scriptedline.h"
#include "common/statusreports.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/serial/serialline.h"

#include <QElapsedTimer>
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

    // Can be null as long as the component has not been given a line. The line goes away with its
    // component, so a pointer from here must not be used after that.
    ScriptedLine *line() const { return m_lines->line(); }

private slots:
    // QtTest calls init and cleanup around each data row, so a `setup` hook or scripted state from
    // one row never reaches the next.
    void init() { m_lines = std::make_unique<LineFactoryGuard<ScriptedLine>>(); }
    void cleanup() { m_lines.reset(); }

    void openSequence()
    {
        TLazSerial serial;
        // A name that needs translation. The expected path comes from serialDevicePath with the
        // platform's default naming, so the test holds on Unix, where COM3 becomes /dev/ttyS2, and
        // on Windows.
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
        // Opening raises both outputs and clears both buffers in one single call.
        QVERIFY(line()->rts && line()->dtr);
        QCOMPARE(line()->clears, QList<QSerialPort::Directions>{QSerialPort::AllDirections});
        QCOMPARE(line()->config.baudRate, 115200);
        QCOMPARE(line()->config.dataBits, int(QSerialPort::Data7));
        QCOMPARE(line()->config.parity, int(QSerialPort::MarkParity));
        QCOMPARE(line()->config.stopBits, int(QSerialPort::TwoStop));
        QCOMPARE(line()->config.flowControl, int(QSerialPort::HardwareControl));

        serial.setActive(false);
        // The scripted line can still be inspected after the close; both outputs must have been
        // dropped by then.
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
        // In the "absent" rows the other input is present, so a component that mixed up CTS and
        // DSR would open here and fail the test.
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
        // The inputs are scripted through the hook because the control-line test runs inside
        // setActive(true), before the test function could reach the line.
        m_lines->setup = [pins](ScriptedLine &l) { l.pins = pins; };

        if (opens) {
            serial.setActive(true);
        } else {
            try {
                // The refusal has to arrive as an exception; a normal return would run into QFAIL.
                serial.setActive(true);
                QFAIL("no exception");
            } catch (const ESerialError &e) {
                QCOMPARE(e.message(), QStringLiteral("Could not open device /dev/ttyUSB7"));
            }
        }
        // HR_Connect is reported even when the open is refused: the device is opened first, then
        // its inputs are tested, and on failure it is closed again without a HR_SerialClose.
        QCOMPARE(statusReports(status), QStringList{QStringLiteral("HR_Connect:/dev/ttyUSB7")});
        QCOMPARE(serial.Active(), opens);
        QCOMPARE(serial.SynSer()->PortOpened(), opens);
        QCOMPARE(line()->isOpen(), opens);
        // Never active, so switching off does nothing.
        serial.setActive(false);
        // An opened port gives two reports, connect and close; a refused one keeps its single
        // connect.
        QCOMPARE(status.size(), opens ? 2 : 1);
    }

    void controlLineTestOnTransfers()
    {
        TLazSerial serial;
        serial.setActive(true);
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        // Switched on after the open, so the missing CTS does not stop the opening and is met by
        // the transfers alone.
        serial.SynSer()->setTestCTS(true);

        // The held write returns its full length although nothing reaches the line. It is not kept
        // for later either: once CTS is up, `written` holds just "sent".
        QCOMPARE(serial.WriteBytes("held"), 4);
        line()->receive("waiting");
        // A held read returns nothing but leaves the bytes where they are, so the read after CTS
        // comes up gets all 7 of "waiting".
        QCOMPARE(serial.ReadWaiting(), QByteArray());
        QCOMPARE(status.size(), 0);
        QVERIFY(line()->written.isEmpty());

        line()->pins = QSerialPort::ClearToSendSignal;
        QCOMPARE(serial.ReadWaiting(), QByteArray("waiting"));
        QCOMPARE(serial.WriteBytes("sent"), 4);
        QCOMPARE(line()->written, QByteArray("sent"));
        // The held calls left no trace in the reports, not even a count of 0.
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
        // The two numbers use different bits. The status has CTS 16, DSR 32, RI 64 and carrier
        // 128; the modem signals have RI 1, carrier 2, CTS 4 and DSR 8. CTS with DSR thus gives 16
        // + 32 = 48 and 4 + 8 = 12.
        QTest::newRow("CTS") << Pins(QSerialPort::ClearToSendSignal) << 16 << 4 << false;
        QTest::newRow("DSR") << Pins(QSerialPort::DataSetReadySignal) << 32 << 8 << false;
        QTest::newRow("RI") << Pins(QSerialPort::RingIndicatorSignal) << 64 << 1 << false;
        QTest::newRow("carrier") << Pins(QSerialPort::DataCarrierDetectSignal) << 128 << 2 << true;
        QTest::newRow("CTS and DSR")
            << Pins(QSerialPort::ClearToSendSignal | QSerialPort::DataSetReadySignal) << 48 << 12
            << false;
        // RTS and DTR are outputs and must add nothing: the sums stay 240 and 15.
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
        // Before the open every reading is zero, whatever inputs are scripted.
        QCOMPARE(serial.SynSer()->QueryModemStatus(), 0);
        QCOMPARE(serial.ModemSignals(), 0);
        QVERIFY(!serial.SynSer()->CarrierDetected());
        QCOMPARE(serial.property("ModemInputs").toInt(), 0);

        serial.setActive(true);
        QCOMPARE(serial.property("ModemInputs").toInt(), status);
        QCOMPARE(serial.SynSer()->QueryModemStatus(), status);
        QCOMPARE(serial.ModemSignals(), modemSignals);
        QCOMPARE(serial.SynSer()->CarrierDetected(), carrier);
    }

    // Each input comes from its own query, in the order CTS, carrier, RI, DSR.
    void modemSignalsQueryEachInput()
    {
        TLazSerial serial;
        serial.setActive(true);
        // Each query takes the next entry, and each entry raises one input. The result is 4 + 2 +
        // 1 + 8 = 15 only if every input is taken from its own query in this order; one shared
        // query would give 4.
        line()->pinSequence = {QSerialPort::ClearToSendSignal, QSerialPort::DataCarrierDetectSignal,
                               QSerialPort::RingIndicatorSignal, QSerialPort::DataSetReadySignal};
        // The difference is compared, so queries made while opening do not count.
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
        // Both pieces arrive before the event loop runs again, so they are announced by one event
        // and read as one chunk.
        line()->receive("one");
        line()->receive("two");
        QTRY_VERIFY_WITH_TIMEOUT(!chunks.isEmpty(), 5000);
        QCOMPARE(chunks, QList<QByteArray>{"onetwo"});
        // HR_CanRead comes before the handler runs, so it stands ahead of the count from the
        // handler's own read.
        QCOMPARE(statusReports(status),
                 (QStringList{QStringLiteral("HR_CanRead:"), QStringLiteral("HR_ReadCount:6")}));

        // A handler that takes nothing is not called again until more arrives.
        serial.SynSer()->setTestDSR(true);
        // With the DSR test on and no DSR input, the handler's ReadWaiting returns nothing and
        // "kept" stays in the line. This is how the test gets a handler that takes no data.
        line()->receive("kept");
        QTRY_COMPARE_WITH_TIMEOUT(chunks.size(), 2, 5000);
        serial.SynSer()->setTestDSR(false);
        line()->receive("more");
        QTRY_COMPARE_WITH_TIMEOUT(chunks.size(), 3, 5000);
        // The empty chunk is the held read. Exactly three chunks show that there was no repeated
        // call for "kept", which then comes out together with "more".
        QCOMPARE(chunks, (QList<QByteArray>{"onetwo", "", "keptmore"}));
    }

    // What the device does not take at once waits and goes out as it drains, each piece
    // reported with its own count; the write itself never waits.
    void writeQueuedUntilTheDeviceDrains()
    {
        TLazSerial serial;
        serial.setActive(true);
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        QSignalSpy discarded(&serial, &TLazSerial::OutputDiscarded);
        // `room` is how many bytes the line will still take; makeRoom adds some and lets the
        // component go on writing.
        line()->room = 3;
        // Opening has already cleared the buffers; emptying the record lets the check at the end
        // see later clears alone.
        line()->clears.clear();

        // The return value counts what was accepted, not what was sent: 3 bytes go out and "ck" is
        // queued. "more" then goes behind it, even though it is a separate write.
        QCOMPARE(serial.WriteBytes("stuck"), 5);
        QCOMPARE(serial.WriteBytes("more"), 4);
        QCOMPARE(line()->written, QByteArray("stu"));
        // The component watches for room while something is queued and has to stop once the queue
        // is empty.
        QVERIFY(line()->watching);
        line()->makeRoom(4);
        // One piece may run across two writes: the 4 bytes of room take "ck" and "mo" and give a
        // single report of 4. The remaining "re" gives the 2.
        QCOMPARE(line()->written, QByteArray("stuckmo"));
        line()->makeRoom(100);
        QCOMPARE(line()->written, QByteArray("stuckmore"));
        QVERIFY(!line()->watching);
        QCOMPARE(
            statusReports(status),
            (QStringList{QStringLiteral("HR_WriteCount:3"), QStringLiteral("HR_WriteCount:0"),
                         QStringLiteral("HR_WriteCount:4"), QStringLiteral("HR_WriteCount:2")}));
        // The component never blocked on the line.
        QCOMPARE(line()->waitedMs, 0);
        QVERIFY(line()->clears.isEmpty());
        QCOMPARE(discarded.size(), 0);
    }

    // Each write has its own limit; only what the device never took is dropped, and what it
    // took is not flushed after it.
    void queuedOutputDiscardedAtItsLimit()
    {
        TLazSerial serial;
        serial.setActive(true);
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        QSignalSpy discarded(&serial, &TLazSerial::OutputDiscarded);
        line()->room = 2;
        line()->clears.clear();

        // The limit is fixed when a write is queued. Raising it to 60000 before the second write
        // must not prolong the first, which still expires after 100 ms.
        serial.SynSer()->setDeadlockTimeout(100);
        QCOMPARE(serial.WriteBytes("abcdef"), 6);
        serial.SynSer()->setDeadlockTimeout(60000);
        QCOMPARE(serial.WriteBytes("kept"), 4);
        QVERIFY(discarded.wait(5000));
        QCOMPARE(discarded.size(), 1);
        QCOMPARE(discarded.at(0).at(0).value<QObject *>(), &serial);
        // Of the 6 bytes "ab" was taken, so the 4 of "cdef" are dropped; the report also carries
        // the limit that ran out.
        QCOMPARE(discarded.at(0).at(1).toLongLong(), 4);
        QCOMPARE(discarded.at(0).at(2).toInt(), 100);
        QVERIFY(line()->clears.isEmpty());

        line()->makeRoom(100);
        // The later write stays queued when the earlier one expires, and follows directly on the
        // part already sent.
        QCOMPARE(line()->written, QByteArray("abkept"));
        QCOMPARE(statusReports(status),
                 (QStringList{QStringLiteral("HR_WriteCount:2"), QStringLiteral("HR_WriteCount:0"),
                              QStringLiteral("HR_WriteCount:4")}));
        QCOMPARE(line()->waitedMs, 0);
    }

    // Switching off waits for queued output at most until its limit, then drops the rest.
    void closeWithQueuedOutput()
    {
        TLazSerial serial;
        serial.SynSer()->setDeadlockTimeout(200);
        serial.setActive(true);
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        QSignalSpy discarded(&serial, &TLazSerial::OutputDiscarded);
        // No room at all, so the whole write is still queued when the port is switched off.
        line()->room = 0;

        QCOMPARE(serial.WriteBytes("stuck"), 5);
        serial.setActive(false);
        // Here, unlike in a write, the component does block on the line, for no longer than the
        // limit of 200 ms set above.
        QVERIFY(line()->waitedMs > 0 && line()->waitedMs <= 200);
        QCOMPARE(discarded.size(), 1);
        QCOMPARE(discarded.at(0).at(1).toLongLong(), 5);
        // The dropped bytes appear in OutputDiscarded and not as a write count; the close is
        // reported last.
        QCOMPARE(statusReports(status),
                 (QStringList{QStringLiteral("HR_WriteCount:0"),
                              QStringLiteral("HR_SerialClose:") + line()->openedPath}));

        // The next open starts with nothing queued.
        line()->room = -1;
        serial.setActive(true);
        QCOMPARE(serial.WriteBytes("next"), 4);
        // "stuck" must not turn up ahead of the new write.
        QCOMPARE(line()->written, QByteArray("next"));
    }

    // Counted since the switch-on; sent is only what the device took.
    void byteCounters()
    {
        TLazSerial serial;
        serial.setActive(true);
        connect(&serial, &TLazSerial::OnRxData, this, [&] { serial.ReadWaiting(); });
        const auto received = [&] { return serial.property("BytesReceived").toLongLong(); };
        const auto sent = [&] { return serial.property("BytesSent").toLongLong(); };
        line()->receive("abcde");
        QTRY_COMPARE_WITH_TIMEOUT(received(), 5, 5000);
        line()->room = 3;
        serial.WriteBytes("12345");
        // The line takes 3 of the 5 bytes; the two queued ones are not counted until there is room
        // for them.
        QCOMPARE(sent(), 3);
        line()->makeRoom(1);
        QCOMPARE(sent(), 4);
        QSignalSpy discarded(&serial, &TLazSerial::OutputDiscarded);
        // With a limit of 0 the next write expires at the first chance. Its bytes never reach the
        // line, so the sent count stays at 4.
        serial.SynSer()->setDeadlockTimeout(0);
        serial.WriteBytes("dropped");
        QTRY_COMPARE_WITH_TIMEOUT(discarded.size(), 1, 5000);
        QCOMPARE(sent(), 4);

        serial.setActive(false);
        // The counts survive the close, so the totals can still be read afterwards; the next
        // switch-on sets them back to 0.
        QCOMPARE(received(), 5);
        QCOMPARE(sent(), 4);
        serial.setActive(true);
        QCOMPARE(received(), 0);
        QCOMPARE(sent(), 0);
    }

    // DTR and RTS read back what the line reports: on a line without modem lines, nothing.
    void modemOutputs_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<bool>("lineHasThem");
        QTest::newRow("DTR") << QByteArray("DTR") << true;
        QTest::newRow("RTS") << QByteArray("RTS") << true;
        QTest::newRow("DTR, pty-like line") << QByteArray("DTR") << false;
        QTest::newRow("RTS, pty-like line") << QByteArray("RTS") << false;
    }
    void modemOutputs()
    {
        QFETCH(QByteArray, property);
        QFETCH(bool, lineHasThem);
        // `refuseModemLines` makes the scripted line behave like a pty, which has no DTR or RTS.
        m_lines->setup = [lineHasThem](ScriptedLine &l) { l.refuseModemLines = !lineHasThem; };
        TLazSerial serial;
        serial.setProperty(property, true); // closed: nothing to set
        QCOMPARE(serial.property(property).toBool(), false);
        serial.setActive(true);
        // A reference to the scripted line's own pin, so the property and the state on the line
        // are checked separately.
        bool &pin = property == "DTR" ? line()->dtr : line()->rts;
        QCOMPARE(serial.property(property).toBool(), lineHasThem); // raised at open
        serial.setProperty(property, false);
        QCOMPARE(serial.property(property).toBool(), false);
        QCOMPARE(pin, false);
        serial.setProperty(property, true);
        // On a line that refuses, the request to raise the output leaves both at false: the
        // property does not echo the requested value.
        QCOMPARE(serial.property(property).toBool(), lineHasThem);
        QCOMPARE(pin, lineHasThem);
        serial.setActive(false);
        QCOMPARE(serial.property(property).toBool(), false);
    }

    // The break runs on a timer: the call returns with the break on, and closing ends it.
    void sendBreak()
    {
        TLazSerial serial;
        // A closed port refuses the break.
        QVERIFY(!serial.sendBreak());
        serial.setActive(true);
        QElapsedTimer clock;
        clock.start();
        bool started = false;
        // Called by name, so the test also fails if sendBreak cannot be reached through the
        // meta-object. The returned bool says that the call was made; `started` holds the
        // component's own answer.
        QVERIFY(QMetaObject::invokeMethod(&serial, "sendBreak", Q_RETURN_ARG(bool, started)));
        QVERIFY(started);
        QCOMPARE(line()->breaks, QList<bool>{true});
        QVERIFY(!serial.sendBreak()); // one at a time
        QTRY_COMPARE_WITH_TIMEOUT(line()->breaks, (QList<bool>{true, false}), 5000);
        // The clock starts before the break does, so the measured time cannot come out shorter
        // than the break itself.
        QVERIFY(clock.elapsed() >= TLazSerial::kBreakMs);

        QVERIFY(serial.sendBreak());
        serial.setActive(false);
        // Closing has to add the final false at once; otherwise the line would be left in the
        // break state.
        QCOMPARE(line()->breaks, (QList<bool>{true, false, true, false}));
    }

    void deviceLostOnce()
    {
        TLazSerial serial;
        serial.setActive(true);
        QSignalSpy lost(&serial, &TLazSerial::DeviceLost);
        QSignalSpy data(&serial, &TLazSerial::OnRxData);
        QSignalSpy discarded(&serial, &TLazSerial::OutputDiscarded);
        // Output is queued and input is waiting when the device goes, so the loss meets both kinds
        // of unfinished work.
        line()->room = 0;
        serial.WriteBytes("queued");
        line()->receive("late");
        line()->loseDevice(50);
        QCOMPARE(lost.size(), 0); // queued, never from inside the line's call
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 5000);
        // Input that was still waiting is not announced once the device is lost. The line is
        // closed, yet Active stays true until the owner switches it off.
        QCOMPARE(data.size(), 0);
        QVERIFY(!line()->isOpen());
        QVERIFY(serial.Active());
        line()->loseDevice(50);
        // Gives a queued second report the chance to arrive; without it the count would prove
        // nothing.
        QCoreApplication::processEvents();
        QCOMPARE(lost.size(), 1);

        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        serial.setActive(false);
        QCOMPARE(statusReports(status),
                 QStringList{QStringLiteral("HR_SerialClose:") + line()->openedPath});
        QCOMPARE(discarded.size(), 0); // output to a vanished device just ends
        // With the device gone there is nothing to wait for, so closing returns without using the
        // output's time limit.
        QCOMPARE(line()->waitedMs, 0);

        // The next open listens again and reports a new loss.
        serial.setActive(true);
        line()->loseDevice(1);
        // The spy has been counting since the first open, so 2 means one new report.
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
        // Emitted straight from the line, as the component would see them from a real port.
        for (const auto e : {QSerialPort::UnsupportedOperationError, QSerialPort::TimeoutError,
                             QSerialPort::WriteError, QSerialPort::UnknownError})
            emit line()->errorOccurred(e);
        line()->receive("fine");
        // The port must still deliver data after the errors. The wait also turns the event loop,
        // so a loss report that was queued would have arrived before the check.
        QTRY_COMPARE_WITH_TIMEOUT(received, QByteArray("fine"), 5000);
        QCOMPARE(lost.size(), 0);
    }

    void refusedSettings()
    {
        m_lines->setup = [](ScriptedLine &l) { l.refuseSettings = true; };
        TLazSerial serial;
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        serial.setBaudRate(LazSerial::br256000);
        // Refused settings do not make the open fail. The properties keep the requested values,
        // and the single status report is the one from opening.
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
            // -1 lies just below the enumerations, and 18 just past the 18 baud rates, which run
            // from 0 to 17; it is out of range for the shorter enumerations as well.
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
        // A copy, so it keeps the settings from before the bad write even if the line's own record
        // changes.
        const LineConfig before = line()->config;
        const QVariant kept = serial.property(property);
        serial.setProperty(property, value);
        // The bad number is ignored: the property keeps its earlier value, and nothing new reaches
        // the open line.
        QCOMPARE(serial.property(property), kept);
        QCOMPARE(line()->config.baudRate, before.baudRate);
        QCOMPARE(line()->config.parity, before.parity);
    }

    // Destroyed while open: the device is let go without a report into a dying owner.
    void destroyedWhileOpen()
    {
        auto serial = std::make_unique<TLazSerial>();
        serial->setActive(true);
        // Created after the open, so HR_Connect is not in it and a count of 0 means that
        // destruction reported no close.
        QSignalSpy status(serial.get(), &TLazSerial::OnStatus);
        const QPointer<ScriptedLine> scripted = line();
        serial.reset();
        // The QPointer turns null when the line is destroyed, which shows that the component took
        // its line with it.
        QVERIFY(!scripted);
        QCOMPARE(status.size(), 0);
    }

    // Names the session could not keep as they are: refused where they are entered and by the
    // open; one with a line break never becomes the Device at all.
    void deviceNameRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        // `valid` is the verdict of deviceNameError, `taken` tells whether the setter stores the
        // name. A tab or an outer blank is stored and then refused by the open; a line break is
        // already refused by the setter.
        QTest::addColumn<bool>("taken");
        QTest::newRow("path") << "/dev/ttyUSB0" << true << true;
        QTest::newRow("blank inside") << "/tmp/my port" << true << true;
        QTest::newRow("beyond ASCII")
            << QString::fromUtf8("/dev/serial/by-id/usb-\u00e9") << true << true;
        QTest::newRow("line feed") << "/dev/ttyUSB0\n" << false << false;
        QTest::newRow("carriage return inside") << "/dev/tty\rUSB0" << false << false;
        QTest::newRow("tab") << "/dev/\tttyUSB0" << false << true;
        // The NUL is appended as a QChar, because a plain C string would end at it and leave just
        // "COM1".
        QTest::newRow("NUL") << QString(QStringLiteral("COM1") + QChar(0)) << false << true;
        QTest::newRow("DEL") << "COM\x7f" << false << true;
        QTest::newRow("leading blank") << " COM3" << false << true;
        QTest::newRow("trailing blank") << "COM3 " << false << true;
    }
    void deviceNameRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QFETCH(bool, taken);
        QCOMPARE(deviceNameError(name).isEmpty(), valid);
        TLazSerial serial;
        // An acceptable name comes first, so a refused one shows as an unchanged Device.
        serial.setDevice(QStringLiteral("/dev/ttyACM1"));
        serial.setProperty("Device", name);
        QCOMPARE(serial.Device(), taken ? name : QStringLiteral("/dev/ttyACM1"));
        // The rest is for names that were stored although they are invalid; they alone must fail
        // in the open.
        if (!taken || valid)
            return;
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        QVERIFY_THROWS_EXCEPTION(ESerialError, serial.setActive(true));
        // The name is checked before the device is touched, so there is no HR_Connect, unlike a
        // refusal by the control-line test.
        QCOMPARE(status.size(), 0);
        // The refusal may come before the component has been given a line; a null line counts as
        // no opens.
        QCOMPARE(line() ? line()->opens : 0, 0);
    }

    void devicePath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("path");
        const auto row = [](const char *tag, const char *name, bool windows, const char *path) {
            QTest::newRow(tag) << QString::fromLatin1(name) << windows << QString::fromLatin1(path);
        };
        // Unix numbers its ports from 0 and COM names start at 1, so COM1 is ttyS0 and Com12 is
        // ttyS11.
        row("COM1", "COM1", false, "/dev/ttyS0");
        row("lower case", "com3", false, "/dev/ttyS2");
        row("mixed case", "Com12", false, "/dev/ttyS11");
        // The number is what counts, not its spelling: "03" is 3 and gives ttyS2.
        row("leading zero", "COM03", false, "/dev/ttyS2");
        // There is no port below COM1, so COM0 is treated like any other bare name and just gets
        // /dev/ in front.
        row("COM0", "COM0", false, "/dev/COM0");
        row("COM alone", "COM", false, "/dev/COM");
        row("not a number", "COM1a", false, "/dev/COM1a");
        // A common number parser would accept "+1"; here a sign keeps the name from being read as
        // a COM port.
        row("sign", "COM+1", false, "/dev/COM+1");
        row("bare name", "ttyUSB0", false, "/dev/ttyUSB0");
        row("path", "/dev/pts/4", false, "/dev/pts/4");
        // A name that contains a slash is already a path and stays as it is.
        row("relative path", "./link", false, "./link");
        row("win COM3", "COM3", true, "\\\\.\\COM3");
        row("win lower case", "com12", true, "\\\\.\\COM12");
        row("win leading zero", "COM007", true, "\\\\.\\COM7");
        row("win COM0", "COM0", true, "COM0");
        row("win other", "USB1", true, "USB1");
        // 99999999999 does not fit in 32 bits; the name is passed through unchanged, not cut down
        // to some other port number.
        row("win huge", "COM99999999999", true, "COM99999999999");
    }
    void devicePath()
    {
        QFETCH(QString, name);
        QFETCH(bool, windows);
        QFETCH(QString, path);
        // The naming scheme is passed explicitly, so the rules of both platforms are checked on
        // whichever one runs the test.
        QCOMPARE(serialDevicePath(name, windows ? DeviceNaming::Windows : DeviceNaming::Unix),
                 path);
    }
};

TETRALINE_TEST(TstLazSerialScripted);
#include "tst_lazserial_scripted.moc"
