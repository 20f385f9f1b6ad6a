// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/ptypair.h"
#include "common/scriptedline.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/timer.h"
#include "traffic/sending.h"
#include "traffic/timestamp.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <optional>

// Lets a ConnectionId travel in a QVariant, as the data columns and QFETCH below need.
Q_DECLARE_METATYPE(ConnectionId)

namespace {

// The two lines of the memo run together, "text" directly followed by "and": 22 + 16 = 38 bytes,
// the number that the WriteCount lines below show.
const QByteArray kDefaultBytes = "This is a line of textand another line";
// Connection A is laid out with a text of its own, while B, C and D share the default one.
const QByteArray kGnggaBytes =
    "$GNGGA,010012.00,0414.491552,N,00816.058234,E,2,19,0.6,43.208,M,0.0,M,5.0,0525*51";

// Emits the timer's signal directly, so the window's handler has run when this returns. No
// interval has to pass and the timer need not be enabled.
void tick(ConnectionId id)
{
    emit con(id).Timer->OnTimer(con(id).Timer);
}

// Counts the tick lines ("Modem Status X :" and the failure line) of one Connection.
int tickLines(const QStringList &log, ConnectionId id)
{
    // The letter is part of the prefix, so ticks of different connections are told apart. A tick
    // logs its status line once, which makes the number of lines the number of ticks.
    const QString status = "Modem Status " + QString(letterOf(id)) + " :";
    return int(std::count_if(log.begin(), log.end(),
                             [&](const QString &line) { return line.startsWith(status); }));
}

// Picks an interval the way a user would. Setting the index from code does not stand for a user's
// pick, so the activated signal is sent by hand afterwards.
void pickInterval(const Connection &c, const QString &text)
{
    const int index = c.SendInterval->findText(text);
    // findText() gives -1 for a text that is not in the list.
    QVERIFY(index >= 0);
    c.SendInterval->setItemIndex(index);
    emit c.SendInterval->activated(index);
}

} // namespace

// Follows a block from the send memo to the line. sendBytes() is tested by itself, then single
// ticks over different lines, then the timer behind them. A WrappedLine puts chosen modem inputs
// on a real pty, a ScriptedLine opens nothing and plays back answers, and a plain pty has no modem
// inputs. Where a line guard is used it comes before the port is opened, and the window before the
// OpenLine, because each relies on the one before.
class TstSending : public QObject
{
    Q_OBJECT
private slots:
    // Text and suffix are joined, CR LF pairs are taken out, and the rest becomes Latin-1 with "?"
    // for what does not fit. Single CR and LF characters are data and stay.
    void sendBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lines run together") << "ab\r\ncd\r\n"
                                            << "" << QByteArray("abcd");
        // The memo's last break is removed, so the stamp follows the text on the same line.
        QTest::newRow("stamp after the last break")
            << "x\r\n"
            << " @09:05:07:042" << QByteArray("x @09:05:07:042");
        QTest::newRow("empty") << ""
                               << "" << QByteArray();
        QTest::newRow("only breaks") << "\r\n\r\n"
                                     << "" << QByteArray();
        QTest::newRow("lone CR kept") << "a\rb\r\n"
                                      << "" << QByteArray("a\rb");
        QTest::newRow("lone LF kept") << "a\nb\r\n"
                                      << "" << QByteArray("a\nb");
        // The order matters: LF followed by CR is two single characters, not a line end.
        QTest::newRow("LF CR is no pair") << "a\n\rb"
                                          << "" << QByteArray("a\n\rb");
        // The second CR forms the pair with the LF, and the first one stays.
        QTest::newRow("CR before a pair") << "\r\r\n"
                                          << "" << QByteArray("\r");
        QTest::newRow("LF after a pair") << "\r\n\n"
                                         << "" << QByteArray("\n");
        // One pass: the pair left behind by removing the inner one stays.
        QTest::newRow("nested pair") << "\r\r\n\n"
                                     << "" << QByteArray("\r\n");
        // The CR ends the text and the LF begins the suffix. They are removed because pairs are
        // looked for after joining; treating the two parts separately would keep both.
        QTest::newRow("pair across text and stamp") << "x\r"
                                                    << "\ny" << QByteArray("xy");
        QTest::newRow("NUL kept") << QString::fromLatin1("a\0b", 3) << "" << QByteArray("a\0b", 3);
        // The expected literal is split after \xdf because the "e" that follows is a hex digit and
        // would be read as part of the escape.
        QTest::newRow("Latin-1 as bytes") << QString::fromUtf8("Gr\u00fc\u00dfe \u00ff") << ""
                                          << QByteArray("Gr\xfc\xdf"
                                                        "e \xff");
        QTest::newRow("outside Latin-1")
            << QString::fromUtf8("5 \u20ac \u0141") << "" << QByteArray("5 ? ?");
        // The character takes two UTF-16 units but must give a single "?". Converting unit by unit
        // would give two.
        QTest::newRow("outside the BMP is one character")
            << QString::fromUtf8("a\U0001F600b") << "" << QByteArray("a?b");
        // Half a pair also becomes one "?", and the "b" after it must not be swallowed as the
        // missing half.
        QTest::newRow("lone surrogate")
            << (QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b")) << ""
            << QByteArray("a?b");
    }
    void sendBytes()
    {
        QFETCH(QString, text);
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        // The leading :: reaches the free function, which this slot's own name would hide.
        QCOMPARE(::sendBytes(text, suffix), bytes);
    }

    // A wrapped pty reports active modem inputs, so the tick writes; the bytes are read back.
    void tickSends_data()
    {
        QTest::addColumn<ConnectionId>("id");
        QTest::addColumn<QStringList>("lines"); // empty: the memo as laid out
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("B as laid out") << ConnectionId::B << QStringList() << kDefaultBytes;
        QTest::newRow("C as laid out") << ConnectionId::C << QStringList() << kDefaultBytes;
        QTest::newRow("D as laid out") << ConnectionId::D << QStringList() << kDefaultBytes;
        // Run like the others, but against the text that is laid out for A.
        QTest::newRow("A as laid out") << ConnectionId::A << QStringList() << kGnggaBytes;
        // An empty line contributes nothing but its line end, which is removed.
        QTest::newRow("blank line inside")
            << ConnectionId::B << QStringList{"one", "", "two"} << QByteArray("onetwo");
        // The accented letters fit in one byte each and the euro sign does not, so five characters
        // give five bytes.
        QTest::newRow("outside Latin-1")
            << ConnectionId::C << QStringList{QString::fromUtf8("\u00e9t\u00e9 \u20ac")}
            << QByteArray("\xe9t\xe9 ?");
    }
    void tickSends()
    {
        QFETCH(ConnectionId, id);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, bytes);
        // Installed before the window exists, so that the port opened later gets a WrappedLine.
        // The setup function gives that line its modem inputs.
        LineFactoryGuard<WrappedLine> guard;
        // One active input is enough for a tick to write; CTS appears as 16 in the log line below.
        guard.setup = [](WrappedLine &l) { l.pins = QSerialPort::ClearToSendSignal; };
        AppFixture app;
        OpenLine open(id);
        QVERIFY(open.ok());
        const Connection &c = con(id);
        // An empty column keeps the laid-out text, which then is tested as it stands.
        if (!lines.isEmpty())
            c.SendMemo->setLines(lines);
        // Marks the end of the log so far, so the comparison covers the lines of the tick alone
        // and in their order.
        const qsizetype before = app.newLogLines().size();

        tick(id);
        QCOMPARE(open.pty.read(bytes.size()), bytes);
        QCOMPARE(app.newLogLines().mid(before),
                 (QStringList{"Modem Status " + QString(letterOf(id)) + " :16",
                              "WriteCount : " + QString::number(bytes.size())}));
        QCOMPARE(c.Term->lineCount(), 0); // echo is off
    }

    // A line break at the end of the memo must not change what goes out.
    void memoEndingInABreakSendsTheSame()
    {
        LineFactoryGuard<WrappedLine> guard;
        guard.setup = [](WrappedLine &l) { l.pins = QSerialPort::DataSetReadySignal; };
        AppFixture app;
        OpenLine open(ConnectionId::B);
        QVERIFY(open.ok());
        const Connection &b = con(ConnectionId::B);
        b.SendMemo->setPlainText("This is a line of text\nand another line\n");
        tick(ConnectionId::B);
        QCOMPARE(open.pty.read(kDefaultBytes.size()), kDefaultBytes);

        // Read afresh at every tick.
        b.SendMemo->setPlainText("changed\n");
        tick(ConnectionId::B);
        QCOMPARE(open.pty.read(7), QByteArray("changed"));
        // 38 for the default text and 7 for "changed": the trailing break is in neither count.
        QCOMPARE(app.newLogLines().filter("WriteCount"),
                 (QStringList{"WriteCount : 38", "WriteCount : 7"}));
    }

    // The stamp is taken during the tick, so its value cannot be known beforehand. The test checks
    // the form by a pattern and the value by the clock read before and after.
    void timeStampedSend()
    {
        LineFactoryGuard<WrappedLine> guard;
        guard.setup = [](WrappedLine &l) { l.pins = QSerialPort::ClearToSendSignal; };
        AppFixture app;
        OpenLine open(ConnectionId::C);
        QVERIFY(open.ok());
        const Connection &c = con(ConnectionId::C);
        c.TimeStampSent->setChecked(true);
        // With the echo on, the terminal shows what was sent, so the same stamp can be checked in
        // both places.
        c.EchoSent->setChecked(true);

        const QTime from = QTime::currentTime();
        tick(ConnectionId::C);
        const QTime to = QTime::currentTime();
        // " @" and twelve characters of time.
        const QByteArray sent = open.pty.read(kDefaultBytes.size() + 14);

        // Escaped because the separator may be a dot, which in a pattern would match any
        // character.
        const QString sep = QRegularExpression::escape(QString(timeSeparator()));
        const QRegularExpression pattern(
            QStringLiteral("^This is a line of textand another line @(\\d\\d)%1(\\d\\d)%1(\\d\\d)%1"
                           "(\\d\\d\\d)$")
                .arg(sep));
        const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(sent));
        QVERIFY2(m.hasMatch(), sent.constData());
        // Rebuilt from the four captured numbers, so it can be compared as a time.
        const QTime stamp(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                          m.captured(4).toInt());
        if (from <= to) // not across midnight
            QVERIFY(from <= stamp && stamp <= to);
        // The echo must repeat the stamp that was sent and not take a new one.
        QCOMPARE(c.Term->Lines(), QStringList{QString::fromLatin1(sent)});
        // The count includes the stamp: 38 + 14 = 52.
        QCOMPARE(app.newLogLines().last(), "WriteCount : " + QString::number(sent.size()));
    }

    // CTS, DSR, RI and carrier are logged as 16, 32, 64 and 128, and several active inputs add up:
    // 16 + 32 = 48, and the four together 240. These differ from Qt's own pin flags, so both
    // columns are needed.
    void modemStatusMask_data()
    {
        QTest::addColumn<ConnectionId>("id");
        QTest::addColumn<int>("pins");
        QTest::addColumn<int>("mask");
        QTest::newRow("CTS") << ConnectionId::B << int(QSerialPort::ClearToSendSignal) << 16;
        QTest::newRow("DSR") << ConnectionId::A << int(QSerialPort::DataSetReadySignal) << 32;
        QTest::newRow("RI") << ConnectionId::C << int(QSerialPort::RingIndicatorSignal) << 64;
        QTest::newRow("carrier") << ConnectionId::D << int(QSerialPort::DataCarrierDetectSignal)
                                 << 128;
        QTest::newRow("CTS and DSR")
            << ConnectionId::A
            << int(QSerialPort::ClearToSendSignal | QSerialPort::DataSetReadySignal) << 48;
        QTest::newRow("all four") << ConnectionId::D
                                  << int(QSerialPort::ClearToSendSignal |
                                         QSerialPort::DataSetReadySignal |
                                         QSerialPort::RingIndicatorSignal |
                                         QSerialPort::DataCarrierDetectSignal)
                                  << 240;
        // Outputs and other lines are no modem inputs: nothing goes out.
        QTest::newRow("only RTS and DTR")
            << ConnectionId::B
            << int(QSerialPort::RequestToSendSignal | QSerialPort::DataTerminalReadySignal) << 0;
    }
    // A mask other than 0 lets the four bytes of "ping" go out. With 0 the second log line names
    // the connection and the device that could not be sent to.
    void modemStatusMask()
    {
        QFETCH(ConnectionId, id);
        QFETCH(int, pins);
        QFETCH(int, mask);
        LineFactoryGuard<WrappedLine> guard;
        // Captures the pins by value; the setup runs later, when the port opens.
        guard.setup = [pins](WrappedLine &l) { l.pins = QSerialPort::PinoutSignals(pins); };
        AppFixture app;
        OpenLine open(id);
        QVERIFY(open.ok());
        con(id).SendMemo->setLines({"ping"});
        const qsizetype before = app.newLogLines().size();

        tick(id);
        const QString second =
            mask ? QStringLiteral("WriteCount : 4")
                 : "Could not send to " + QString(letterOf(id)) + " " + open.pty.slavePath();
        QCOMPARE(
            app.newLogLines().mid(before),
            (QStringList{"Modem Status " + QString(letterOf(id)) + " :" + QString::number(mask),
                         second}));
        // Read back just where a write is expected; in the refused case there is nothing to wait
        // for.
        if (mask)
            QCOMPARE(open.pty.read(4), QByteArray("ping"));
    }

    // A block of no bytes is a successful write of 0, not a refusal, and its echo is an empty line
    // in the terminal.
    void emptyMemoWritesZeroBytes()
    {
        LineFactoryGuard<WrappedLine> guard;
        guard.setup = [](WrappedLine &l) { l.pins = QSerialPort::ClearToSendSignal; };
        AppFixture app;
        OpenLine open(ConnectionId::C);
        QVERIFY(open.ok());
        const Connection &c = con(ConnectionId::C);
        c.SendMemo->setLines({});
        c.EchoSent->setChecked(true);
        const qsizetype before = app.newLogLines().size();

        tick(ConnectionId::C);
        QCOMPARE(app.newLogLines().mid(before),
                 (QStringList{"Modem Status C :16", "WriteCount : 0"}));
        // Tells one empty line from an untouched terminal, which has a line count of 0.
        QCOMPARE(c.Term->lineCount(), 1);
        QCOMPARE(c.Term->Lines(), QStringList{QString()});

        // The first bytes on the line are the next tick's: the empty one sent nothing.
        c.SendMemo->setLines({"next"});
        tick(ConnectionId::C);
        QCOMPARE(open.pty.read(4), QByteArray("next"));
    }

    // A plain pty has no modem inputs: every tick is refused, the echo appears all the same.
    void plainPtyRefusesEveryTick()
    {
        AppFixture app;
        OpenLine open(ConnectionId::A);
        QVERIFY(open.ok());
        const Connection &a = con(ConnectionId::A);
        // Two lines, to show that the echo is the joined block "pingpong" and not the memo's text.
        a.SendMemo->setLines({"ping", "pong"});
        a.EchoSent->setChecked(true);
        const qsizetype before = app.newLogLines().size();

        tick(ConnectionId::A);
        tick(ConnectionId::A);
        const QString refused = "Could not send to A " + open.pty.slavePath();
        // The status is logged before the refusal, and the second tick repeats both lines: a
        // refusal does not stop later ticks.
        QCOMPARE(app.newLogLines().mid(before),
                 (QStringList{"Modem Status A :0", refused, "Modem Status A :0", refused}));
        QCOMPARE(a.Term->Lines(), (QStringList{"pingpong", "pingpong"}));
        QCOMPARE(open.pty.readAll(200), QByteArray());
    }

    // The status is queried anew for the decision: the logged value is not reused.
    void freshQueryDecides_data()
    {
        // The first answer goes to the log line and the second to the decision to write. The rows
        // make the two differ in both directions.
        QTest::addColumn<int>("logged");
        QTest::addColumn<int>("decided");
        QTest::newRow("active, then none")
            << int(QSerialPort::ClearToSendSignal) << int(QSerialPort::NoSignal);
        QTest::newRow("none, then active")
            << int(QSerialPort::NoSignal) << int(QSerialPort::DataSetReadySignal);
    }
    void freshQueryDecides()
    {
        QFETCH(int, logged);
        QFETCH(int, decided);
        PtyPair pty; // the Device named, though the scripted line opens nothing
        QVERIFY(pty.isValid());
        LineFactoryGuard<ScriptedLine> guard;
        AppFixture app;
        const Connection &d = con(ConnectionId::D);
        d.Serial->setDevice(pty.slavePath());
        // Clearing the switch opens the port.
        d.Switch->setChecked(false);
        QVERIFY(d.Serial->Active());
        // There is no line before the port is open, hence the check for null after opening.
        ScriptedLine *line = guard.line();
        QVERIFY(line);
        // Set after opening, so that queries made while the port opens cannot use up the answers
        // meant for the tick.
        line->pinSequence = {QSerialPort::PinoutSignals(logged),
                             QSerialPort::PinoutSignals(decided)};
        const qsizetype before = app.newLogLines().size();

        tick(ConnectionId::D);
        const QStringList log = app.newLogLines().mid(before);
        QCOMPARE(log.size(), 2);
        // The log shows the first answer even where the second one decided otherwise.
        QCOMPARE(log.first(), logged ? QStringLiteral("Modem Status D :16")
                                     : QStringLiteral("Modem Status D :0"));
        // The second answer alone tells whether the 38 bytes of the default text went out.
        if (decided) {
            QCOMPARE(log.last(), QStringLiteral("WriteCount : 38"));
            QCOMPARE(line->written, kDefaultBytes);
        } else {
            QCOMPARE(log.last(), "Could not send to D " + pty.slavePath());
            QCOMPARE(line->written, QByteArray());
        }
    }

    // A control-line test refuses the write: the status line is the only line of the tick.
    void refusedTransferLogsOnlyTheStatus()
    {
        LineFactoryGuard<WrappedLine> guard;
        guard.setup = [](WrappedLine &l) { l.pins = QSerialPort::DataSetReadySignal; };
        AppFixture app;
        OpenLine open(ConnectionId::A);
        QVERIFY(open.ok());
        // DSR is active, so the tick gets past its own test of the modem inputs. The write is then
        // refused for the missing CTS, and neither a WriteCount nor a "Could not send" line
        // appears.
        con(ConnectionId::A).CTS->setChecked(true); // CTS is inactive
        const qsizetype before = app.newLogLines().size();
        tick(ConnectionId::A);
        QCOMPARE(app.newLogLines().mid(before), QStringList{"Modem Status A :32"});
        QCOMPARE(open.pty.readAll(200), QByteArray());
    }

    // Checking the box reads the interval picked and starts the timer; unchecking stops it. The
    // real timer runs here, not tick().
    void sendBoxDrivesTheTimer()
    {
        AppFixture app;
        OpenLine open(ConnectionId::B);
        QVERIFY(open.ok());
        const Connection &b = con(ConnectionId::B);
        QVERIFY(!b.Timer->Enabled());
        pickInterval(b, "250");
        QSignalSpy ticks(b.Timer, &TTimer::OnTimer);
        const qsizetype before = app.newLogLines().size();

        // Started before the box is checked, so the time measured cannot be shorter than the
        // timer's. Just the lower bound is tested, as a busy machine may tick late.
        QElapsedTimer clock;
        clock.start();
        b.SendStrings->setChecked(true);
        QVERIFY(b.Timer->Enabled());
        QCOMPARE(b.Timer->Interval(), 250);
        QCOMPARE(app.newLogLines().size(), before); // nothing at once
        QVERIFY(ticks.wait(10000));
        QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(tickLines(app.newLogLines(), ConnectionId::B), 1);

        // A new pick takes effect only when the box is checked anew.
        pickInterval(b, "5000");
        // The running timer keeps its 250 ms although 5000 is now picked.
        QCOMPARE(b.Timer->Interval(), 250);
        QVERIFY(b.Timer->Enabled());

        b.SendStrings->setChecked(false);
        QVERIFY(!b.Timer->Enabled());
        b.SendStrings->setChecked(true);
        QCOMPARE(b.Timer->Interval(), 5000);
        QVERIFY(b.Timer->Enabled());
    }

    // Absence of ticks is shown against a clock: the other Connection keeps ticking.
    void stoppedTimerTicksNoMore_data()
    {
        // Two ways to stop: the user clears the send box, or switches the connection off, which
        // must clear the box as well.
        QTest::addColumn<bool>("bySwitch");
        QTest::newRow("send box unchecked") << false;
        QTest::newRow("switched off") << true;
    }
    void stoppedTimerTicksNoMore()
    {
        QFETCH(bool, bySwitch);
        AppFixture app;
        OpenLine openA(ConnectionId::A);
        OpenLine openD(ConnectionId::D);
        QVERIFY(openA.ok() && openD.ok());
        const Connection &a = con(ConnectionId::A);
        const Connection &d = con(ConnectionId::D);
        pickInterval(a, "100");
        pickInterval(d, "100");
        a.SendStrings->setChecked(true);
        d.SendStrings->setChecked(true);
        // A has to be seen ticking first; otherwise silence later on would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(tickLines(app.newLogLines(), ConnectionId::A) >= 2, 10000);

        // Runs after the window's own handler of the send box.
        std::optional<bool> timerOnAtUncheck;
        // Slots run in the order they were connected, so this one sees the state that the window's
        // handler left. The optional tells "not called at all" from "called with the timer off".
        const QMetaObject::Connection probe =
            connect(a.SendStrings, &TCheckBox::OnChange, this,
                    [&] { timerOnAtUncheck = a.Timer->Enabled(); });
        if (bySwitch)
            a.Switch->setChecked(true);
        else
            a.SendStrings->setChecked(false);
        // The probe refers to locals that are destroyed before the window, so it must not stay
        // connected until the end of the test.
        disconnect(probe);
        QVERIFY(timerOnAtUncheck.has_value() && !*timerOnAtUncheck);
        QVERIFY(!a.Timer->Enabled());
        if (bySwitch) {
            // Switching off also disables the box, so sending cannot be started again on a closed
            // port.
            QVERIFY(!a.SendStrings->Checked());
            QVERIFY(!a.SendStrings->isEnabled());
        }
        const qsizetype stop = app.newLogLines().size();

        // Five ticks of D at 100 ms take about half a second, in which A would have ticked about
        // as often had its timer still been running.
        QTRY_VERIFY_WITH_TIMEOUT(tickLines(app.newLogLines().mid(stop), ConnectionId::D) >= 5,
                                 10000);
        const QStringList after = app.newLogLines().mid(stop);
        QCOMPARE(tickLines(after, ConnectionId::A), 0);
        QVERIFY(after.filter("Could not send to A").isEmpty());
    }

    // Three-wire lines: the option lets the block go out with no modem input, still logged.
    void sendWithoutModemInputs()
    {
        AppFixture app;
        OpenLine open(ConnectionId::A);
        QVERIFY(open.ok());
        auto *serial = app.window()->findChild<TLazSerial *>(QStringLiteral("Serial_A"));
        QVERIFY(serial);
        // Off by default: without asking for it, a line with no modem inputs is refused as in
        // plainPtyRefusesEveryTick().
        QCOMPARE(serial->property("SendWithoutModemInputs").toBool(), false);
        con(ConnectionId::A).SendMemo->setLines({"ping"});
        const QString refused = "Could not send to A " + open.pty.slavePath();

        // The logged status is still 0, so the option changes the decision and not the reading of
        // the inputs.
        serial->setProperty("SendWithoutModemInputs", true);
        qsizetype before = app.newLogLines().size();
        tick(ConnectionId::A);
        QCOMPARE(app.newLogLines().mid(before),
                 (QStringList{"Modem Status A :0", "WriteCount : 4"}));
        QCOMPARE(open.pty.read(4), QByteArray("ping"));
        // The four bytes of "ping" are also in the port's own counter.
        QCOMPARE(serial->property("BytesSent").toLongLong(), 4);

        // Switching the option back while the line stays open brings the refusal back at the next
        // tick.
        serial->setProperty("SendWithoutModemInputs", false);
        before = app.newLogLines().size();
        tick(ConnectionId::A);
        QCOMPARE(app.newLogLines().mid(before), (QStringList{"Modem Status A :0", refused}));
        QCOMPARE(open.pty.readAll(200), QByteArray());
    }
};

TETRALINE_TEST(TstSending);
#include "tst_sending.moc"
