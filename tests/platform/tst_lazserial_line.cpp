// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ptypair.h"
#include "common/scriptedline.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using Check = std::function<bool(const termios &, quint32 baud)>;

// Runs the event loop for a while; a spin of the dead port would show in the counters.
bool runEventLoopFor(int ms)
{
    // The spy's wait() spins the event loop until the timer fires, so notifiers and queued signals
    // of open ports are served meanwhile. The extra 5000 ms is slack for a loaded machine; the
    // result is false if the timeout has not come by then.
    QTimer timer;
    timer.setSingleShot(true);
    QSignalSpy over(&timer, &QTimer::timeout);
    timer.start(ms);
    return over.wait(ms + 5000);
}

} // namespace

// Line parameters as the device sees them, and the end of a device that goes away.
class TstLazSerialLine : public QObject
{
    Q_OBJECT

    // Applies `apply` once before an open and once to an open port at the default settings,
    // and reads the slave side back each time.
    void checkOnLine(const std::function<void(TLazSerial &)> &apply, const Check &check)
    {
        // The first pass proves that opening applies a stored value, the second that the setter
        // reaches a port already in use. Each pass gets a new pty, so settings left by the first
        // cannot satisfy the second.
        for (const bool whileOpen : {false, true}) {
            PtyPair pty;
            QVERIFY(pty.isValid());
            TLazSerial serial;
            serial.setDevice(pty.slavePath());
            if (!whileOpen)
                apply(serial);
            serial.setActive(true);
            if (whileOpen)
                apply(serial);
            // Read while the port is still open. Both results are optional, so the QVERIFY below
            // has to come before they are dereferenced.
            const std::optional<termios> tio = pty.slaveTermios();
            const std::optional<quint32> baud = pty.slaveBaudRate();
            QVERIFY(tio && baud);
            QVERIFY2(check(*tio, *baud), whileOpen ? "changed while open" : "set before open");
        }
    }

private slots:
    void baudRate_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<quint32>("rate");
        const quint32 rates[] = {110,    300,    600,    1200,   2400,   4800,
                                 9600,   14400,  19200,  38400,  56000,  57600,
                                 115200, 128000, 230400, 256000, 460800, 921600};
        // The index doubles as the TBaudRate value, so the table must keep the order of that
        // enumeration: row 12 casts 12 and expects 115200.
        for (int i = 0; i < 18; ++i)
            QTest::addRow("%u", rates[i]) << i << rates[i];
    }
    void baudRate()
    {
        QFETCH(int, value);
        QFETCH(quint32, rate);
        // The rate is compared as a plain number and the termios is ignored, since rates such as
        // 14400 or 128000 have no standard termios speed constant.
        checkOnLine([value](TLazSerial &s) { s.setBaudRate(TBaudRate(value)); },
                    [rate](const termios &, quint32 baud) { return baud == rate; });
    }

    void stopBitsAndFlowControl_data()
    {
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("flow");
        // Bits in a Set mask must all be on and bits in a Clear mask all off; a bit in neither is
        // not looked at.
        QTest::addColumn<tcflag_t>("cflagSet");
        QTest::addColumn<tcflag_t>("cflagClear");
        QTest::addColumn<tcflag_t>("iflagSet");
        QTest::addColumn<tcflag_t>("iflagClear");
        const tcflag_t soft = IXON | IXOFF;
        // Each row also covers the flow control it does not ask for: software flow must leave
        // CRTSCTS off, and hardware flow must leave IXON and IXOFF off.
        QTest::newRow("1 stop bit")
            << int(LazSerial::sbOne) << int(LazSerial::fcNone) << tcflag_t(0)
            << tcflag_t(CSTOPB | CRTSCTS) << tcflag_t(0) << soft;
        QTest::newRow("2 stop bits")
            << int(LazSerial::sbTwo) << int(LazSerial::fcNone) << tcflag_t(CSTOPB)
            << tcflag_t(CRTSCTS) << tcflag_t(0) << soft;
        QTest::newRow("software flow") << int(LazSerial::sbOne) << int(LazSerial::fcXonXoff)
                                       << tcflag_t(0) << tcflag_t(CRTSCTS) << soft << tcflag_t(0);
        QTest::newRow("hardware flow") << int(LazSerial::sbOne) << int(LazSerial::fcHardware)
                                       << tcflag_t(CRTSCTS) << tcflag_t(0) << tcflag_t(0) << soft;
    }
    void stopBitsAndFlowControl()
    {
        QFETCH(int, stopBits);
        QFETCH(int, flow);
        QFETCH(tcflag_t, cflagSet);
        QFETCH(tcflag_t, cflagClear);
        QFETCH(tcflag_t, iflagSet);
        QFETCH(tcflag_t, iflagClear);
        checkOnLine(
            [&](TLazSerial &s) {
                s.setStopBits(TStopBits(stopBits));
                s.setFlowControl(TFlowControl(flow));
            },
            [&](const termios &tio, quint32) {
                // The masked value is compared with the whole mask because `soft` holds two bits;
                // a plain non-zero test would pass with IXON alone. An empty mask of 0 passes by
                // itself.
                return (tio.c_cflag & cflagSet) == cflagSet && !(tio.c_cflag & cflagClear) &&
                       (tio.c_iflag & iflagSet) == iflagSet && !(tio.c_iflag & iflagClear);
            });
    }

    // An earlier program may have left other start and stop characters on the device.
    void xonXoffCharacters()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        termios tio = *pty.slaveTermios();
        // Values other than the expected 17 and 19, so the comparison at the end can hold only if
        // the component wrote the characters itself.
        tio.c_cc[VSTART] = 1;
        tio.c_cc[VSTOP] = 2;
        QVERIFY(pty.setSlaveTermios(tio));

        TLazSerial serial;
        serial.setDevice(pty.slavePath());
        serial.setFlowControl(LazSerial::fcXonXoff);
        serial.setActive(true);
        // Two more changes on the open port: the characters and IXON must also survive later
        // updates of the line settings.
        serial.setBaudRate(LazSerial::br_19200);
        serial.setDataBits(LazSerial::db7bits);
        tio = *pty.slaveTermios();
        // 17 and 19 are the ASCII control characters DC1 and DC3, the usual XON and XOFF.
        QCOMPARE(int(tio.c_cc[VSTART]), 17);
        QCOMPARE(int(tio.c_cc[VSTOP]), 19);
        QVERIFY(tio.c_iflag & IXON);
    }

    // The pty forces 8 data bits and no parity on its termios, so these are read where they
    // are handed to the device.
    void handedToDevice_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        const int dataBits[] = {8, 7, 6, 5};
        // Here too the index is the enumeration value, and the list runs downwards: 0 stands for 8
        // data bits and 3 for 5.
        for (int i = 0; i < 4; ++i)
            QTest::addRow("%d data bits", dataBits[i])
                << QByteArray("DataBits") << i << dataBits[i];
        const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                QSerialPort::SpaceParity};
        const char *names[] = {"none", "odd", "even", "mark", "space"};
        for (int i = 0; i < 5; ++i)
            QTest::addRow("%s parity", names[i]) << QByteArray("Parity") << i << int(parities[i]);
        // Checked here and not through termios, whose single CSTOPB flag cannot tell 1.5 stop bits
        // from 2.
        QTest::newRow("1.5 stop bits") << QByteArray("StopBits") << int(LazSerial::sbOneAndHalf)
                                       << int(QSerialPort::OneAndHalfStop);
    }
    void handedToDevice()
    {
        QFETCH(QByteArray, property);
        QFETCH(int, value);
        QFETCH(int, expected);
        // Picks the field that belongs to the property; a name other than DataBits and Parity
        // means stop bits. `write` below has to make the same choice, or the test would compare an
        // untouched field.
        const auto handed = [&](const LineConfig &c) {
            return property == "DataBits" ? c.dataBits
                   : property == "Parity" ? c.parity
                                          : c.stopBits;
        };
        const auto write = [&](TLazSerial &s) {
            if (property == "DataBits")
                s.setDataBits(TDataBits(value));
            else if (property == "Parity")
                s.setParity(TParity(value));
            else
                s.setStopBits(TStopBits(value));
        };
        for (const bool whileOpen : {false, true}) {
            // Declared before the component, so it is in place when the component gets its line
            // and is destroyed after it.
            LineFactoryGuard<WrappedLine> lines;
            PtyPair pty;
            QVERIFY(pty.isValid());
            TLazSerial serial;
            serial.setDevice(pty.slavePath());
            if (!whileOpen)
                write(serial);
            serial.setActive(true);
            if (whileOpen)
                write(serial);
            // A null line means the component did not use the factory; without this check the next
            // line would dereference it.
            QVERIFY(lines.line());
            QCOMPARE(handed(lines.line()->config), expected);
        }
    }

    void hangUp_data()
    {
        QTest::addColumn<bool>("receiving");
        QTest::newRow("idle") << false;
        QTest::newRow("receiving") << true;
    }
    void hangUp()
    {
        QFETCH(bool, receiving);
        LineFactoryGuard<WrappedLine> lines;
        PtyPair pty;
        PtyPair other;
        QVERIFY(pty.isValid() && other.isValid());
        TLazSerial serial;
        // A second live port in the same event loop shows later that the dead one does not keep
        // others from being served.
        TLazSerial second;
        QByteArray received;
        QByteArray receivedBySecond;
        connect(&serial, &TLazSerial::OnRxData, this, [&] { received += serial.ReadWaiting(); });
        connect(&second, &TLazSerial::OnRxData, this,
                [&] { receivedBySecond += second.ReadWaiting(); });
        serial.setDevice(pty.slavePath());
        serial.setActive(true);
        second.setDevice(other.slavePath());
        second.setActive(true);
        QSignalSpy lost(&serial, &TLazSerial::DeviceLost);
        QSignalSpy data(&serial, &TLazSerial::OnRxData);

        if (receiving) {
            // The wait is for the first bytes only, so the master side may close while part of the
            // 4000 is still under way.
            QVERIFY(pty.write(QByteArray(4000, 'r')));
            QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), 5000);
        }
        pty.closeMaster();
        // The report comes through the event loop and carries the component itself. Active stays
        // true after the loss: the owner still has to switch the port off.
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 5000);
        QCOMPARE(lost.at(0).at(0).value<QObject *>(), &serial);
        QVERIFY(serial.Active());

        // The dead port is left alone from here on: no errors, no data, no second report.
        const int errors = lines.line(0)->errors;
        // Taken after the loss, so errors and data events that led up to it do not count against
        // the comparisons below.
        const qsizetype dataEvents = data.size();
        QVERIFY(other.write("alive"));
        // The arrival on the second port proves that the loop is turning; the following 300 ms
        // give a spinning notifier time to raise the counters.
        QTRY_COMPARE_WITH_TIMEOUT(receivedBySecond, QByteArray("alive"), 5000);
        QVERIFY(runEventLoopFor(300));
        QCOMPARE(lines.line(0)->errors, errors);
        QCOMPARE(data.size(), dataEvents);
        QCOMPARE(lost.size(), 1);
        QCOMPARE(serial.SynSer()->QueryModemStatus(), 0);

        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        // A write to the lost device still returns its full length, 4, and reports no status. The
        // one report in this spy is therefore the close, with the reason as argument 1 and the
        // device path as argument 2.
        QCOMPARE(serial.WriteBytes("gone"), 4);
        QCOMPARE(status.size(), 0);
        serial.setActive(false);
        QVERIFY(!serial.Active());
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(1).value<THookSerialReason>(), LazSerial::HR_SerialClose);
        QCOMPARE(status.at(0).at(2).toString(), pty.slavePath());

        // The same component works again on a new device.
        PtyPair next;
        QVERIFY(next.isValid());
        // Emptied so that the exact comparison with "back" does not see bytes from the lost
        // device.
        received.clear();
        serial.setDevice(next.slavePath());
        serial.setActive(true);
        QVERIFY(next.write("back"));
        QTRY_COMPARE_WITH_TIMEOUT(received, QByteArray("back"), 5000);
        QVERIFY(second.Active());
    }
};

TETRALINE_TEST(TstLazSerialLine);
#include "tst_lazserial_line.moc"
