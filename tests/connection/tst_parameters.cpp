// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/ptypair.h"
#include "common/scriptedline.h"
#include "common/testutils.h"
#include "connection/parameters.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/ecswitch.h"

#include <QSignalSpy>
#include <QTest>
#include <optional>

// Works the five line selectors of the Connections and checks what follows: the log line, the
// value the component holds, the setting handed to the line and the terminal settings of a real
// pty. Rows of the table tests name a Connection, a parameter and an item index. pick() stands for
// the user, held() reads the component back and prefix() gives the expected start of the log line.
// Tests with an open port install a LineFactoryGuard first, then the AppFixture, then set the
// device and move the switch. The metatype declarations let the enums be used as test data
// columns.
Q_DECLARE_METATYPE(ConnectionId)
Q_DECLARE_METATYPE(LineParameter)

namespace {

QString letter(ConnectionId id)
{
    // Counts up from 'A' by ordinal, so the ids have to run without gaps from A = 0; ordinal 2
    // gives "C".
    return QString(QChar(u'A' + int(id)));
}

// Callers use the pointer without a check, so a new parameter needs its case here as well as in
// held() and prefix(). The switch has no default, which lets a compiler warn about a case left
// out.
TComboBox *selector(const Connection &c, LineParameter p)
{
    switch (p) {
    case LineParameter::BaudRate:
        return c.Baud;
    case LineParameter::DataBits:
        return c.DataBits;
    case LineParameter::Parity:
        return c.Parity;
    case LineParameter::StopBits:
        return c.StopBits;
    case LineParameter::FlowControl:
        return c.Flow;
    }
    return nullptr;
}

// Returns the enum's ordinal, which is also the item's position in the selector: 9600 is 6 in
// both. That is why tests can compare the result directly with the index they picked. The -1 at
// the end equals no valid position.
int held(const TLazSerial &s, LineParameter p)
{
    switch (p) {
    case LineParameter::BaudRate:
        return s.BaudRate();
    case LineParameter::DataBits:
        return s.DataBits();
    case LineParameter::Parity:
        return s.Parity();
    case LineParameter::StopBits:
        return s.StopBits();
    case LineParameter::FlowControl:
        return s.FlowControl();
    }
    return -1;
}

// A user's pick of item `index` (-1: none) in one of the Connection's selectors.
void pick(ConnectionId id, LineParameter p, int index)
{
    // The index is set before the signal is emitted by hand, so that a handler reading the
    // selector already finds the new item, or none for -1.
    TComboBox *box = selector(con(id), p);
    box->setItemIndex(index);
    emit box->activated(index);
}

// The names stand in ordinal order, so a position in the list serves as item index, as enum value
// and as the key to the expected text.
struct Kind
{
    LineParameter parameter;
    const char *tag;
    QStringList names;
};

const QList<Kind> &kinds()
{
    static const QList<Kind> all = {
        {LineParameter::BaudRate,
         "baud",
         {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000",
          "57600", "115200", "128000", "230400", "256000", "460800", "921600"}},
        {LineParameter::DataBits, "databits", {"8", "7", "6", "5"}},
        {LineParameter::Parity, "parity", {"None", "Odd", "Even", "Mark", "Space"}},
        {LineParameter::StopBits, "stopbits", {"1", "1.5", "2"}},
        {LineParameter::FlowControl, "flow", {"None", "Software", "HardWare"}},
    };
    return all;
}

QString prefix(ConnectionId id, LineParameter p)
{
    // This string hides the function con() within the body, so a Connection cannot be looked up by
    // that name here.
    const QString con = "Con " + letter(id);
    switch (p) {
    case LineParameter::BaudRate:
        return con + " baud rate changed to ";
    case LineParameter::DataBits:
        return con + " databits changed to ";
    case LineParameter::Parity:
        return con + " parity changed to ";
    case LineParameter::StopBits:
        // The log wording differs by Connection: A gives "Con A stop bits changed to 2", the
        // others "Con D flow stop bits changed to 2". Both forms are expected exactly so.
        return con +
               (id == ConnectionId::A ? " stop bits changed to " : " flow stop bits changed to ");
    case LineParameter::FlowControl:
        return con + " flow control changed to ";
    }
    return {};
}

// What a pty shows of its settings.
enum class Readback { Baud, TwoStopBits, Flow, HandedDataBits, HandedParity, HandedStopBits };

// Translates the terminal flags into flow control ordinals: 2 for hardware, 1 for software, 0 for
// none. Hardware is tested first and wins if flags of both kinds are set.
int flowOf(const termios &tio)
{
    if (tio.c_cflag & CRTSCTS)
        return 2;
    // Software flow control needs both directions on, otherwise the result is 0. With both on, the
    // start and stop characters must be 17 and 19 too; other values give -1, which no row expects.
    if ((tio.c_iflag & IXON) && (tio.c_iflag & IXOFF))
        return tio.c_cc[VSTART] == 17 && tio.c_cc[VSTOP] == 19 ? 1 : -1;
    return 0;
}

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template and has to be
// used at global scope.
Q_DECLARE_METATYPE(Readback)

class TstParameters : public QObject
{
    Q_OBJECT
private slots:
    void logLine_data()
    {
        QTest::addColumn<ConnectionId>("id");
        QTest::addColumn<LineParameter>("parameter");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("line");
        // Gives 18 + 4 + 5 + 3 + 3 = 33 rows for each Connection, with tags such as "A baud 6".
        for (ConnectionId id : AllConnections) {
            for (const Kind &k : kinds()) {
                for (int i = 0; i < k.names.size(); ++i)
                    QTest::addRow("%s %s %d", qPrintable(letter(id)), k.tag, i)
                        << id << k.parameter << i << prefix(id, k.parameter) + k.names.at(i);
            }
        }
    }
    void logLine()
    {
        QFETCH(ConnectionId, id);
        QFETCH(LineParameter, parameter);
        QFETCH(int, index);
        QFETCH(QString, line);
        AppFixture app;
        const Connection &c = con(id);
        pick(id, parameter, index);
        QCOMPARE(app.newLogLines(), QStringList{line});
        QCOMPARE(held(*c.Serial, parameter), index);
        QCOMPARE(selector(c, parameter)->ItemIndex(), index);
        // The switch stays checked, its "off" position: picking a value must not open the port.
        QVERIFY(c.Switch->Checked());
        QVERIFY(!c.Serial->Active());
        // Only this letter's component took the value.
        for (ConnectionId other : AllConnections) {
            // The other components must still hold ordinal 0, their start value, which shows that
            // the handler found the right Connection.
            if (other != id)
                QCOMPARE(held(*con(other).Serial, parameter), 0);
        }
    }

    // Column "before" is the item picked first. With 17 the log line has to repeat 921600; with -1
    // nothing is picked beforehand and the start value, ordinal 0, is repeated as 110.
    void noSelectionRepeatsTheHeldValue_data()
    {
        QTest::addColumn<ConnectionId>("id");
        QTest::addColumn<LineParameter>("parameter");
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("line");
        QTest::newRow("baud") << ConnectionId::A << LineParameter::BaudRate << 17
                              << "Con A baud rate changed to 921600";
        QTest::newRow("databits") << ConnectionId::B << LineParameter::DataBits << 3
                                  << "Con B databits changed to 5";
        QTest::newRow("parity") << ConnectionId::C << LineParameter::Parity << 4
                                << "Con C parity changed to Space";
        QTest::newRow("stopbits") << ConnectionId::D << LineParameter::StopBits << 1
                                  << "Con D flow stop bits changed to 1.5";
        QTest::newRow("flow") << ConnectionId::A << LineParameter::FlowControl << 1
                              << "Con A flow control changed to Software";
        QTest::newRow("never set")
            << ConnectionId::B << LineParameter::BaudRate << -1 << "Con B baud rate changed to 110";
    }
    // Clearing a selector on an open port must log the value still held, leave the selector empty
    // and change nothing on the line.
    void noSelectionRepeatsTheHeldValue()
    {
        QFETCH(ConnectionId, id);
        QFETCH(LineParameter, parameter);
        QFETCH(int, before);
        QFETCH(QString, line);
        PtyPair pty;
        QVERIFY(pty.isValid());
        // Installed before the fixture and, by reverse order of destruction, removed after it, so
        // the factory is in place for as long as the fixture's components live.
        LineFactoryGuard<WrappedLine> guard;
        AppFixture app;
        const Connection &c = con(id);
        c.Serial->setDevice(pty.slavePath());
        c.Switch->setChecked(false);
        QVERIFY(c.Serial->Active());
        if (before >= 0)
            pick(id, parameter, before);
        // A copy, not a reference: the line goes on updating its own record, and a reference would
        // compare that record with itself.
        const LineConfig handed = guard.line()->config;
        // Switching on and the first pick may have logged already, so the check below looks only
        // at lines from this position on.
        const qsizetype start = app.newLogLines().size();

        pick(id, parameter, -1);
        QCOMPARE(app.newLogLines().mid(start), QStringList{line});
        // Turns "never set" into the start value: -1 becomes 0, while 3 stays 3.
        QCOMPARE(held(*c.Serial, parameter), qMax(before, 0));
        QCOMPARE(selector(c, parameter)->ItemIndex(), -1);
        const LineConfig now = guard.line()->config;
        QCOMPARE(now.baudRate, handed.baudRate);
        QCOMPARE(now.dataBits, handed.dataBits);
        QCOMPARE(now.parity, handed.parity);
        QCOMPARE(now.stopBits, handed.stopBits);
        QCOMPARE(now.flowControl, handed.flowControl);
        QVERIFY(c.Serial->Active());
    }

    // The pty is read back as soon as the handler returns. The pty driver forces 8 data bits
    // without parity, so those two are checked where they are handed to the device.
    void appliedToAnOpenPort_data()
    {
        QTest::addColumn<ConnectionId>("id");
        QTest::addColumn<LineParameter>("parameter");
        QTest::addColumn<int>("first"); // picked beforehand, -1 for none
        QTest::addColumn<int>("index");
        QTest::addColumn<Readback>("readback");
        QTest::addColumn<int>("expected");
        using P = LineParameter;
        using R = Readback;
        // The meaning of the last column depends on the readback: bits per second for Baud, 0 or 1
        // for TwoStopBits, an ordinal for Flow, and a QSerialPort enum value for the three handed
        // ones. Here item 6 has to arrive as 9600.
        QTest::newRow("C 9600") << ConnectionId::C << P::BaudRate << -1 << 6 << R::Baud << 9600;
        QTest::newRow("A 56000") << ConnectionId::A << P::BaudRate << -1 << 10 << R::Baud << 56000;
        QTest::newRow("B 14400") << ConnectionId::B << P::BaudRate << -1 << 7 << R::Baud << 14400;
        QTest::newRow("D 921600") << ConnectionId::D << P::BaudRate << -1 << 17 << R::Baud
                                  << 921600;
        // Item 12 sets 115200 before item 0 goes back to 110. Without a first pick, a row that
        // ends on a start value would pass even if the handler applied nothing.
        QTest::newRow("A back to 110")
            << ConnectionId::A << P::BaudRate << 12 << 0 << R::Baud << 110;
        QTest::newRow("A two stop bits")
            << ConnectionId::A << P::StopBits << -1 << 2 << R::TwoStopBits << 1;
        QTest::newRow("B one after two")
            << ConnectionId::B << P::StopBits << 2 << 0 << R::TwoStopBits << 0;
        // Checked where it is handed over, because the terminal flags have one bit for stop bits,
        // CSTOPB, and cannot show 1.5.
        QTest::newRow("C 1.5 handed") << ConnectionId::C << P::StopBits << -1 << 1
                                      << R::HandedStopBits << int(QSerialPort::OneAndHalfStop);
        QTest::newRow("A hardware") << ConnectionId::A << P::FlowControl << -1 << 2 << R::Flow << 2;
        QTest::newRow("B software") << ConnectionId::B << P::FlowControl << -1 << 1 << R::Flow << 1;
        QTest::newRow("C none after hardware")
            << ConnectionId::C << P::FlowControl << 2 << 0 << R::Flow << 0;
        QTest::newRow("D hardware after software")
            << ConnectionId::D << P::FlowControl << 1 << 2 << R::Flow << 2;
        // Items run downwards from 8 bits, so item 3 is 5 bits and item 1 is 7.
        QTest::newRow("A 5 bits") << ConnectionId::A << P::DataBits << -1 << 3 << R::HandedDataBits
                                  << int(QSerialPort::Data5);
        QTest::newRow("B 7 bits") << ConnectionId::B << P::DataBits << -1 << 1 << R::HandedDataBits
                                  << int(QSerialPort::Data7);
        QTest::newRow("C 6 bits") << ConnectionId::C << P::DataBits << -1 << 2 << R::HandedDataBits
                                  << int(QSerialPort::Data6);
        QTest::newRow("D 8 after 5") << ConnectionId::D << P::DataBits << 3 << 0
                                     << R::HandedDataBits << int(QSerialPort::Data8);
        // The ordinal is not the QSerialPort value: item 1, Odd, has to arrive as 3 and item 3,
        // Mark, as 5. Passing the ordinal straight through would fail these rows.
        QTest::newRow("A odd") << ConnectionId::A << P::Parity << -1 << 1 << R::HandedParity
                               << int(QSerialPort::OddParity);
        QTest::newRow("B mark") << ConnectionId::B << P::Parity << -1 << 3 << R::HandedParity
                                << int(QSerialPort::MarkParity);
        QTest::newRow("C space") << ConnectionId::C << P::Parity << -1 << 4 << R::HandedParity
                                 << int(QSerialPort::SpaceParity);
        QTest::newRow("D even") << ConnectionId::D << P::Parity << -1 << 2 << R::HandedParity
                                << int(QSerialPort::EvenParity);
        QTest::newRow("A none after mark") << ConnectionId::A << P::Parity << 3 << 0
                                           << R::HandedParity << int(QSerialPort::NoParity);
    }
    void appliedToAnOpenPort()
    {
        QFETCH(ConnectionId, id);
        QFETCH(LineParameter, parameter);
        QFETCH(int, first);
        QFETCH(int, index);
        QFETCH(Readback, readback);
        QFETCH(int, expected);
        PtyPair pty;
        QVERIFY(pty.isValid());
        LineFactoryGuard<WrappedLine> guard;
        AppFixture app;
        const Connection &c = con(id);
        c.Serial->setDevice(pty.slavePath());
        c.Switch->setChecked(false);
        QVERIFY(c.Serial->Active());
        // Done on the open port, so the pick under test has to replace a setting that is already
        // in force.
        if (first >= 0)
            pick(id, parameter, first);
        const qsizetype start = app.newLogLines().size();

        pick(id, parameter, index);
        QCOMPARE(app.newLogLines().size(), start + 1);
        QCOMPARE(held(*c.Serial, parameter), index);
        QVERIFY(c.Serial->Active());
        QVERIFY(!c.Switch->Checked());

        const std::optional<termios> tio = pty.slaveTermios();
        QVERIFY(tio);
        // A reference is enough, as nothing is picked after this point.
        const LineConfig &handed = guard.line()->config;
        switch (readback) {
        case Readback::Baud:
            QCOMPARE(pty.slaveBaudRate(), std::optional<quint32>(quint32(expected)));
            break;
        case Readback::TwoStopBits:
            // The flag is reduced to 0 or 1 first, since the masked value is the bit itself and
            // would never equal 1.
            QCOMPARE(int((tio->c_cflag & CSTOPB) != 0), expected);
            break;
        case Readback::Flow:
            QCOMPARE(flowOf(*tio), expected);
            break;
        case Readback::HandedDataBits:
            QCOMPARE(handed.dataBits, expected);
            break;
        case Readback::HandedParity:
            QCOMPARE(handed.parity, expected);
            break;
        case Readback::HandedStopBits:
            QCOMPARE(handed.stopBits, expected);
            break;
        }
    }

    // Picks made while off reach the line when it is switched on.
    void appliedAtTheNextSwitchOn()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        LineFactoryGuard<WrappedLine> guard;
        AppFixture app;
        const Connection &b = con(ConnectionId::B);
        b.Serial->setDevice(pty.slavePath());
        // Items 9, 2, 2, 1 and 2 stand for 38400, 2 stop bits, hardware flow control, 7 data bits
        // and even parity. The port is closed here, so each pick can only be logged and held.
        pick(ConnectionId::B, LineParameter::BaudRate, 9);
        pick(ConnectionId::B, LineParameter::StopBits, 2);
        pick(ConnectionId::B, LineParameter::FlowControl, 2);
        pick(ConnectionId::B, LineParameter::DataBits, 1);
        pick(ConnectionId::B, LineParameter::Parity, 2);
        QCOMPARE(
            app.newLogLines(),
            (QStringList{"Con B baud rate changed to 38400", "Con B flow stop bits changed to 2",
                         "Con B flow control changed to HardWare", "Con B databits changed to 7",
                         "Con B parity changed to Even"}));
        QVERIFY(b.Switch->Checked());
        QVERIFY(!b.Serial->Active());

        b.Switch->setChecked(false);
        QVERIFY(b.Serial->Active());
        // Speed, stop bits and flow control are read from the pty; data bits and parity further
        // down come from the wrapped line's record, since the pty driver would not show them.
        QCOMPARE(pty.slaveBaudRate(), std::optional<quint32>(38400));
        const std::optional<termios> tio = pty.slaveTermios();
        QVERIFY(tio);
        QVERIFY(tio->c_cflag & CSTOPB);
        QCOMPARE(flowOf(*tio), 2);
        const LineConfig &handed = guard.line()->config;
        QCOMPARE(handed.dataBits, int(QSerialPort::Data7));
        QCOMPARE(handed.parity, int(QSerialPort::EvenParity));
    }

    // Hardware flow control on any Connection unchecks A's CTS box, before the line is logged.
    void hardwareFlowUnchecksTheCtsBoxOfA_data()
    {
        QTest::addColumn<ConnectionId>("id");
        QTest::addColumn<int>("index");
        for (ConnectionId id : AllConnections)
            QTest::addRow("%s hardware", qPrintable(letter(id))) << id << 2;
        // Two counter-examples: another flow control, on A itself or elsewhere, must leave the box
        // checked.
        QTest::newRow("A none") << ConnectionId::A << 0;
        QTest::newRow("C software") << ConnectionId::C << 1;
    }
    void hardwareFlowUnchecksTheCtsBoxOfA()
    {
        QFETCH(ConnectionId, id);
        QFETCH(int, index);
        const bool hardware = index == 2;
        AppFixture app;
        // The box is A's whichever Connection gets the pick, so the row for D also looks at A.
        const Connection &a = con(ConnectionId::A);
        a.CTS->setChecked(true);
        // Makes sure that the box really drives the component's CTS test; otherwise the comparison
        // after the pick would prove nothing.
        QVERIFY(a.Serial->SynSer()->TestCTS());
        QSignalSpy changes(a.CTS, &TCheckBox::OnChange);
        // Starts at -1 so that a signal that never came differs from one that came while the log
        // was still empty.
        qsizetype linesAtUncheck = -1;
        connect(a.CTS, &TCheckBox::OnChange, this,
                [&] { linesAtUncheck = app.newLogLines().size(); });

        pick(id, LineParameter::FlowControl, index);
        // The CTS box logs nothing of its own.
        const QString flowNames[] = {"None", "Software", "HardWare"};
        QCOMPARE(app.newLogLines(),
                 QStringList{prefix(id, LineParameter::FlowControl) + flowNames[index]});
        QCOMPARE(a.CTS->Checked(), !hardware);
        // Box and component have to change together, with exactly one change signal for hardware
        // and none otherwise.
        QCOMPARE(a.Serial->SynSer()->TestCTS(), !hardware);
        QCOMPARE(changes.count(), hardware ? 1 : 0);
        // A count of 0 proves the order: when the box was unchecked, the flow control line had not
        // been logged yet.
        if (hardware)
            QCOMPARE(linesAtUncheck, 0);
    }
};

TETRALINE_TEST(TstParameters);
#include "tst_parameters.moc"
