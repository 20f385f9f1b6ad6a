// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linecontrol.h"
#include "app/linetestwindow.h"
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/ptypair.h"
#include "common/ptyrelay.h"
#include "common/scriptedline.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/serial/linetest.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/ecswitch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <memory>

// Drives the line control window and its line test inside a running main window and checks what
// reaches the serial line. Each test constructs an AppFixture before it uses the lookup helpers,
// which find objects by name under FmMain. The line behind a Connection is either a ScriptedLine,
// whose pins, counters and breaks the test sets and reads directly, or a pty, which a PtyRelay can
// join to another one or to itself, with or without a fault. The line test is started through
// property names, setters or the window's widgets, and its outcome is read back from the LineTest
// object, the log and the labels. The metatype declaration lets the fault kind travel as a data
// column.
Q_DECLARE_METATYPE(FaultyLine::Fault)

namespace {

// Upper limit in milliseconds for a line test to end. The waits return as soon as it stops
// running, so only a test that hangs takes the full 30 seconds.
constexpr int kEnds = 30000;

LineControl *lineControl()
{
    return FmMain->findChild<LineControl *>(QStringLiteral("LineControl"));
}

// findChild gives null when either the name or the type T does not match, and callers dereference
// the result directly, so a widget renamed in the window must be renamed in these tests too.
template<typename T> T *item(const char *name)
{
    return lineControl()->findChild<T *>(QLatin1String(name));
}

// A missing label yields "(none)", which turns a wrong name into a readable comparison failure
// instead of a null dereference.
QString labelText(const char *name)
{
    const QLabel *label = item<QLabel>(name);
    return label ? label->text() : QStringLiteral("(none)");
}

LineTest *lineTest()
{
    return FmMain->findChild<LineTest *>(QStringLiteral("LineTest"));
}

} // namespace

// The line control window and its line test, on the window's own Connections.
class TstLineControl : public QObject
{
    Q_OBJECT

private slots:
    // Opened from each accordion page's menu and by Ctrl+L; it reads the lines only while shown.
    void opensAndPollsOnlyWhileShown()
    {
        AppFixture app;
        LineControl *control = lineControl();
        QVERIFY(control);
        QVERIFY(!control->isVisible());
        QVERIFY(!control->polling());
        // Qt builds the context menu from the widget's own actions only under the
        // ActionsContextMenu policy, so the entry appears only if both the policy and the
        // membership in actions() hold. The object name carries the letter, as in
        // Act_C_LineControl for Connection C.
        for (ConnectionId id : AllConnections) {
            const auto *action = con(id).Accord->findChild<QAction *>(
                QStringLiteral("Act_") + letterOf(id) + QStringLiteral("_LineControl"));
            QVERIFY(action);
            QCOMPARE(con(id).Accord->contextMenuPolicy(), Qt::ActionsContextMenu);
            QVERIFY(con(id).Accord->actions().contains(action));
        }
        con(ConnectionId::C)
            .Accord->findChild<QAction *>(QStringLiteral("Act_C_LineControl"))
            ->trigger();
        QVERIFY(control->isVisible());
        QVERIFY(control->polling());
        control->hide();
        QVERIFY(!control->polling());

        // A shortcut is matched only in an active window, hence the wait. The key goes to the
        // focus widget, as a real key press would, or to the main window when nothing has the
        // focus.
        FmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FmMain));
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : FmMain, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(control->isVisible());
        // The hidden diagnostics of the laid-out window stay as they are.
        for (const char *name :
             {"Panel12", "Panel13", "Panel14", "Panel15", "Panel16", "Panel17", "Button1"})
            QVERIFY(!child<QWidget>(QLatin1String(name))->isVisibleTo(FmMain));
    }

    // Through a scripted line: the toggles and the break reach the line, the inputs and the
    // counters' changes since switch-on show.
    void togglesReachTheLine()
    {
        PtyPair pty; // only its name: the scripted line opens nothing
        QVERIFY(pty.isValid());
        LineFactoryGuard<ScriptedLine> lines;
        // The counters start above zero on purpose: a window that showed raw totals instead of
        // changes since switch-on would then give different numbers.
        lines.setup = [](ScriptedLine &line) { line.errors = LineErrorCounts{5, 1, 0, 2, 0}; };
        AppFixture app;
        const Connection &a = con(ConnectionId::A);
        a.Serial->setDevice(pty.slavePath());
        // The switch is inverted: unchecked means on. Unchecking it opens the port at once, and
        // checking it further down closes it.
        a.Switch->setChecked(false);
        QVERIFY(a.Serial->Active());
        ScriptedLine *line = nullptr;
        // The factory may hold several lines, so the one belonging to A is recognised by being
        // open; A is the only Connection this test switches on.
        for (qsizetype i = 0; i < lines.count(); ++i) {
            if (lines.line(i)->isOpen())
                line = lines.line(i);
        }
        QVERIFY(line);
        QVERIFY(line->dtr && line->rts); // raised at open
        // Two pins are raised and two left low, so that a mix-up between the input boxes shows.
        // Both pins and counters change after the open, so the window has to read them anew.
        line->pins = QSerialPort::ClearToSendSignal | QSerialPort::DataCarrierDetectSignal;
        line->errors = LineErrorCounts{7, 1, 3, 2, 0};

        LineControl *control = lineControl();
        control->show();
        auto *dtr = item<QCheckBox>("LineControl_A_DTR");
        auto *rts = item<QCheckBox>("LineControl_A_RTS");
        // Only the first check waits for a poll. The others compare at once, so all four inputs
        // have to be updated in the same pass.
        QTRY_VERIFY(item<QCheckBox>("LineControl_A_CTS")->isChecked());
        QVERIFY(item<QCheckBox>("LineControl_A_CD")->isChecked());
        QVERIFY(!item<QCheckBox>("LineControl_A_DSR")->isChecked());
        QVERIFY(!item<QCheckBox>("LineControl_A_RI")->isChecked());
        QVERIFY(dtr->isChecked() && dtr->isEnabled());
        QCOMPARE(dtr->accessibleName(), QStringLiteral("Con A DTR"));

        // Each click is checked without waiting, so a toggle has to reach the line directly and
        // not with the next poll. The other output is checked as well, since dropping DTR must
        // leave RTS raised.
        dtr->click();
        QVERIFY(!line->dtr);
        QVERIFY(line->rts);
        QVERIFY(!dtr->isChecked());
        rts->click();
        QVERIFY(!line->rts);
        dtr->click();
        QVERIFY(line->dtr);

        // One click gives a whole break: it starts within the click and ends by itself later,
        // which is why only the second comparison waits.
        item<QPushButton>("LineControl_A_Break")->click();
        QCOMPARE(line->breaks, QList<bool>{true});
        QTRY_COMPARE(line->breaks, (QList<bool>{true, false}));

        // Each value is the current counter minus the one at switch-on: frame 7 - 5 = 2, overrun 1
        // - 1 = 0, parity 3 - 0 = 3, brk 2 - 2 = 0.
        QCOMPARE(
            a.Serial->LineErrors(),
            (QVariantMap{
                {"frame", 2u}, {"overrun", 0u}, {"parity", 3u}, {"brk", 0u}, {"buf_overrun", 0u}}));
        QTRY_COMPARE(labelText("LineControl_A_frame"), QStringLiteral("2"));
        QCOMPARE(labelText("LineControl_A_parity"), QStringLiteral("3"));
        QCOMPARE(labelText("LineControl_A_brk"), QStringLiteral("0"));

        // A Connection that is off has nothing to toggle.
        QVERIFY(!item<QCheckBox>("LineControl_B_DTR")->isEnabled());
        QVERIFY(!item<QPushButton>("LineControl_B_Break")->isEnabled());
        a.Switch->setChecked(true);
        // The box follows the closed port with a delay, while the counters of a closed line are an
        // empty map at once.
        QTRY_VERIFY(!dtr->isEnabled());
        QCOMPARE(a.Serial->LineErrors(), QVariantMap());
    }

    // A pty keeps no error counters; its traffic is counted.
    void countersOnAPty()
    {
        AppFixture app;
        OpenLine a(ConnectionId::A);
        QVERIFY(a.ok());
        // An empty map means that the line has no counters. The labels must then read "n/a",
        // because "0" would claim that errors were counted and none found.
        QCOMPARE(con(ConnectionId::A).Serial->LineErrors(), QVariantMap());
        lineControl()->show();
        for (const char *name :
             {"LineControl_A_frame", "LineControl_A_overrun", "LineControl_A_parity",
              "LineControl_A_brk", "LineControl_A_buf_overrun"})
            QCOMPARE(labelText(name), QStringLiteral("n/a"));
        // Bytes written on the pty's master side arrive at A as input, so the five characters of
        // "hello" show as "5 B". The rest of the label is left open.
        QVERIFY(a.pty.write("hello"));
        QTRY_VERIFY(labelText("LineControl_A_In").startsWith(QStringLiteral("5 B")));
    }

    // A to B over two ptys joined by a relay, beside the terminal that shows what arrives.
    void lineTestAtoB_data()
    {
        // "at" is the stream offset where the fault begins and "length" the number of bytes it
        // takes; the intact rows leave both at 0.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<FaultyLine::Fault>("fault");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("length");
        QTest::newRow("counting, intact") << "counting" << FaultyLine::Pass << 0 << 0;
        QTest::newRow("prbs15, intact") << "prbs15" << FaultyLine::Pass << 0 << 0;
        QTest::newRow("counting, dropped run") << "counting" << FaultyLine::Drop << 30000 << 100;
        QTest::newRow("prbs15, dropped run") << "prbs15" << FaultyLine::Drop << 12345 << 77;
    }
    void lineTestAtoB()
    {
        QFETCH(QString, pattern);
        QFETCH(FaultyLine::Fault, fault);
        QFETCH(int, at);
        QFETCH(int, length);
        AppFixture app;
        OpenLine a(ConnectionId::A);
        OpenLine b(ConnectionId::B);
        QVERIFY(a.ok() && b.ok());
        // Whatever A sends comes out at A's master end and is written into B's. The relay is
        // declared after both lines, so it is destroyed before the descriptors it uses.
        PtyRelay relay(a.pty.masterFd(), b.pty.masterFd(), FaultyLine(fault, at, length));
        const int termLines = con(ConnectionId::B).Term->lineCount();

        LineTest *test = lineTest();
        QVERIFY(test);
        // Properties and start() are reached by name, as a script would. setProperty() on an
        // undeclared name merely creates a dynamic property, so it is the figures read back below
        // that prove the names right.
        test->setProperty("From", "A");
        test->setProperty("To", "B");
        test->setProperty("Pattern", pattern);
        test->setProperty("Bytes", qint64(65536));
        QVERIFY(QMetaObject::invokeMethod(test, "start"));
        QVERIFY(test->property("Running").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!test->property("Running").toBool(), kEnds);

        // A dropped run must count as lost only, with the bytes after the gap recognised again.
        // For the row with 77 bytes dropped at 12345: received 65536 - 77 = 65459, lost 77,
        // corrupted 0, first error at 12345. Without an error the offset is -1.
        const qint64 lost = fault == FaultyLine::Drop ? length : 0;
        QCOMPARE(test->property("Error").toString(), QString());
        QCOMPARE(test->property("Sent").toLongLong(), 65536);
        QCOMPARE(test->property("Received").toLongLong(), 65536 - lost);
        QCOMPARE(test->property("Lost").toLongLong(), lost);
        QCOMPARE(test->property("Corrupted").toLongLong(), 0);
        QCOMPARE(test->property("FirstErrorOffset").toLongLong(),
                 fault == FaultyLine::Pass ? -1 : qint64(at));
        const QString summary = app.newLogLines().constLast();
        QCOMPARE(summary, test->summary());
        // Rate and percentage vary from run to run, so only their form is matched; the counts are
        // exact.
        QVERIFY2(QRegularExpression("^Line test A to B: 65536 bytes, " + QString::number(lost) +
                                    " lost, 0 corrupted, [0-9]+ B/s \\([0-9]+\\.[0-9] % of 110 "
                                    "baud\\)$")
                     .match(summary)
                     .hasMatch(),
                 qPrintable(summary));
        // The terminal went on showing what arrived.
        QVERIFY(con(ConnectionId::B).Term->lineCount() > termLines);
    }

    // A plug on one port that echoes what it sends.
    void loopback()
    {
        AppFixture app;
        OpenLine c(ConnectionId::C);
        QVERIFY(c.ok());
        // With the same descriptor as source and destination, everything C sends comes back to C.
        PtyRelay echo(c.pty.masterFd(), c.pty.masterFd());
        LineTest *test = lineTest();
        test->setFrom("C");
        test->setTo("C");
        test->setBytes(20000);
        test->start();
        QTRY_VERIFY_WITH_TIMEOUT(!test->Running(), kEnds);
        QVERIFY2(test->passed(), qPrintable(test->summary()));
        QCOMPARE(test->Received(), 20000);
        QVERIFY(app.newLogLines().constLast().startsWith(
            QStringLiteral("Line test C to C: 20000 bytes, 0 lost, 0 corrupted, ")));
    }

    // Ends that are off give no test; a switch-off in the middle ends it with its reason.
    void refusedAndInterrupted()
    {
        AppFixture app;
        LineTest *test = lineTest();
        test->setFrom("A");
        test->setTo("B");
        // With both ends off, start() refuses within the call: nothing runs and the reason is
        // already set.
        test->start();
        QVERIFY(!test->Running());
        QCOMPARE(test->Error(), QStringLiteral("no line to test"));

        OpenLine a(ConnectionId::A);
        OpenLine b(ConnectionId::B);
        QVERIFY(a.ok() && b.ok());
        // Nothing relays: the test waits for what it sent, which the pty holds, so the
        // switch-off later has no output to wait for.
        test->setBytes(2000);
        test->start();
        QVERIFY(test->Running());
        // Checked without waiting: closing one end has to stop the test before setChecked()
        // returns.
        con(ConnectionId::B).Switch->setChecked(true);
        QVERIFY(!test->Running());
        QVERIFY(!test->passed());
        QVERIFY(test->Error().contains(QStringLiteral("closed")));
        // Logged as the port closes, before the switch's own line.
        QVERIFY(app.newLogLines().contains(test->summary()));
    }

    // The window's controls drive the same test object.
    void testWindowControls()
    {
        AppFixture app;
        OpenLine a(ConnectionId::A);
        OpenLine b(ConnectionId::B);
        QVERIFY(a.ok() && b.ok());
        PtyRelay relay(a.pty.masterFd(), b.pty.masterFd());
        LineTest *test = lineTest();
        // A script's settings show when the window opens.
        test->setTo(QStringLiteral("C"));
        test->setSeconds(3);
        lineControl()->show();
        item<QPushButton>("LineControl_LineTest")->click();
        QWidget *window = lineControl()->lineTestWindow();
        QVERIFY(window->isVisible());
        auto *to = window->findChild<QComboBox *>(QStringLiteral("LineTest_To"));
        auto *unit = window->findChild<QComboBox *>(QStringLiteral("LineTest_Unit"));
        QCOMPARE(to->currentText(), QStringLiteral("C"));
        QCOMPARE(unit->currentText(), QStringLiteral("seconds"));
        QCOMPARE(window->findChild<QSpinBox *>(QStringLiteral("LineTest_Amount"))->value(), 3);
        QCOMPARE(test->Seconds(), 3.0);
        to->setCurrentText(QStringLiteral("B"));
        // Index 0 is bytes. The spin box that stood for 3 seconds now sets Bytes, and Seconds
        // falls to 0, so only one limit is in force.
        unit->setCurrentIndex(0);
        window->findChild<QComboBox *>(QStringLiteral("LineTest_Pattern"))->setCurrentIndex(1);
        window->findChild<QSpinBox *>(QStringLiteral("LineTest_Amount"))->setValue(4096);
        QCOMPARE(test->Seconds(), 0.0);
        QCOMPARE(test->To(), QStringLiteral("B"));
        QCOMPARE(test->Pattern(), QStringLiteral("prbs15"));
        QCOMPARE(test->Bytes(), 4096);
        window->findChild<QPushButton *>(QStringLiteral("LineTest_Start"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!test->Running(), kEnds);
        QVERIFY(test->passed());
        const auto *progress =
            window->findChild<QProgressBar *>(QStringLiteral("LineTest_Progress"));
        // Compared with its own maximum, so the scale of the bar does not matter.
        QCOMPARE(progress->value(), progress->maximum());
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("LineTest_Counts"))->text(),
                 QStringLiteral("Sent 4096, received 4096, lost 0, corrupted 0"));
    }
};

TETRALINE_TEST(TstLineControl);
#include "tst_linecontrol.moc"
