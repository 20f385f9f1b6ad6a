// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "platform/widgets/ecswitch.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

using testutils::countPixels;

namespace {

// Records what the handler saw at the moment OnChange was raised.
struct ChangeLog
{
    // Read inside the handler, so it shows what State() returned during the event and not what it
    // became afterwards.
    QList<TCheckBoxState> seen;
    // The sender as passed in the signal's argument, kept at the same index as the state in seen.
    QList<QObject *> senders;

    // Changes made before this call are not recorded, so tests set the starting position first.
    // The connection holds a pointer to this log: it must stay where it is and outlive the last
    // change of the switch.
    void watch(TECSwitch *sw)
    {
        QObject::connect(sw, &TECSwitch::OnChange, sw, [this, sw](QObject *sender) {
            seen.append(sw->State());
            senders.append(sender);
        });
    }
};

} // namespace

// The tests pin one inverted convention throughout: Checked means off and unchecked means on. Most
// of them put the switch in a starting position, attach a ChangeLog and compare the number of
// OnChange events with the position reached.
class TstECSwitch : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a start, one write, the number of events and the final state, where 0 is
    // cbUnchecked (on) and 1 is cbChecked (off). Writing the value already held must raise
    // nothing.
    void writes_data()
    {
        QTest::addColumn<bool>("fromChecked");
        QTest::addColumn<QString>("property");
        // A QVariant column lets one test body write both the bool of Checked and the enum of
        // State. Streamed values must match the column type exactly, hence the explicit
        // QVariant(true) in the rows.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("finalState");

        // Named by what the switch shows: "on" is the unchecked state and "off" the checked one.
        const QVariant on = QVariant::fromValue(Lcl::cbUnchecked);
        const QVariant off = QVariant::fromValue(Lcl::cbChecked);
        const QVariant grayed = QVariant::fromValue(Lcl::cbGrayed);
        const QString checked = QStringLiteral("Checked");
        const QString state = QStringLiteral("State");
        QTest::newRow("Checked: off -> off") << true << checked << QVariant(true) << 0 << 1;
        // Starting off, Checked = false is a real change: one event, final state 0, so the switch
        // is on.
        QTest::newRow("Checked: off -> on") << true << checked << QVariant(false) << 1 << 0;
        QTest::newRow("Checked: on -> on") << false << checked << QVariant(false) << 0 << 0;
        QTest::newRow("Checked: on -> off") << false << checked << QVariant(true) << 1 << 1;
        QTest::newRow("State: off -> off") << true << state << off << 0 << 1;
        QTest::newRow("State: off -> on") << true << state << on << 1 << 0;
        QTest::newRow("State: on -> on") << false << state << on << 0 << 0;
        QTest::newRow("State: on -> off") << false << state << off << 1 << 1;
        // AllowGrayed is false by default, so the write leaves the switch off and raises no event.
        // setProperty() must still return true, because the property exists and the value has the
        // right type.
        QTest::newRow("State: grayed refused") << true << state << grayed << 0 << 1;
    }
    void writes()
    {
        QFETCH(bool, fromChecked);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(int, events);
        QFETCH(int, finalState);

        TECSwitch sw;
        // Done before watch(), so reaching the starting position is not counted as an event.
        sw.setChecked(fromChecked);
        ChangeLog log;
        log.watch(&sw);

        // The temporary byte array lives until the end of the full expression, so the pointer from
        // constData() is valid for the call.
        QVERIFY(sw.setProperty(property.toLatin1().constData(), value));
        QCOMPARE(log.seen.size(), events);
        QCOMPARE(int(sw.State()), finalState);
        // Checked and State are two views of one position; the getter and the property have to
        // agree after a write through either.
        QCOMPARE(sw.Checked(), finalState == Lcl::cbChecked);
        QCOMPARE(sw.property("Checked").toBool(), sw.Checked());
        // The handler already reads the new position, and the sender is the switch.
        for (int i = 0; i < log.seen.size(); ++i) {
            QCOMPARE(int(log.seen.at(i)), finalState);
            QCOMPARE(log.senders.at(i), &sw);
        }
    }

    void grayedOnlyWhenAllowed()
    {
        TECSwitch sw;
        QCOMPARE(sw.AllowGrayed(), false);
        ChangeLog log;
        log.watch(&sw);
        sw.setAllowGrayed(true);
        sw.setState(Lcl::cbGrayed);
        QCOMPARE(sw.State(), Lcl::cbGrayed);
        // Grayed is not checked, so Checked() alone cannot tell it from the on position.
        QCOMPARE(sw.Checked(), false);
        // Withdrawing the permission leaves no grayed state behind.
        sw.setAllowGrayed(false);
        // The fallback is unchecked, which is the on position, not the state held before graying.
        QCOMPARE(sw.State(), Lcl::cbUnchecked);
        // Two events: one for the graying and one for the forced return, so withdrawing the
        // permission is itself reported. The extra parentheses keep the commas in the braces from
        // splitting the macro's arguments.
        QCOMPARE(log.seen, (QList<TCheckBoxState>{Lcl::cbGrayed, Lcl::cbUnchecked}));
    }

    void nestedWriteFromHandler()
    {
        // The failed switch-on: the handler of "on" writes "off" back, inside the write.
        TECSwitch sw;
        // Starts off, and the handler is not connected yet, so the trace begins with the write
        // under test.
        sw.setChecked(true);
        QStringList trace;
        // The handler writes to the switch that is calling it. The recursion ends because the
        // nested run finds the switch off and skips the block that writes.
        connect(&sw, &TECSwitch::OnChange, &sw, [&] {
            // Taken once on entry so that both trace lines name the same run: the outer run ends
            // with "leave on" although the nested write has switched off by then.
            const bool off = sw.Checked();
            trace << (off ? QStringLiteral("enter off") : QStringLiteral("enter on"));
            if (!off) {
                // The nested event must run to its end inside this call, which is why "leave off"
                // comes before "nested returned" in the expected trace.
                sw.setChecked(true);
                trace << QStringLiteral("nested returned");
                sw.setChecked(true); // already off: no third run
            }
            trace << (off ? QStringLiteral("leave off") : QStringLiteral("leave on"));
        });

        sw.setChecked(false);
        trace << QStringLiteral("write returned");

        // The order proves that events are raised synchronously and are not queued: if the nested
        // one were put off, "enter off" would come after "leave on".
        QCOMPARE(trace,
                 (QStringList{QStringLiteral("enter on"), QStringLiteral("enter off"),
                              QStringLiteral("leave off"), QStringLiteral("nested returned"),
                              QStringLiteral("leave on"), QStringLiteral("write returned")}));
        // The inner write wins; the outer one must not put its own value back when it finishes.
        QCOMPARE(sw.Checked(), true);
    }

    void mouseClickToggles()
    {
        QWidget window;
        auto *sw = new TECSwitch(&window);
        sw->setChecked(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ChangeLog log;
        log.watch(sw);

        // (14, 32) is the middle of the 28 by 64 switch, so the click favours neither end.
        QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(14, 32));
        QCOMPARE(log.seen, QList<TCheckBoxState>{Lcl::cbUnchecked});
        QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(14, 32));
        QCOMPARE(log.seen, (QList<TCheckBoxState>{Lcl::cbUnchecked, Lcl::cbChecked}));
        QTest::mouseClick(sw, Qt::RightButton, {}, QPoint(14, 32));
        // Still the two events of the left clicks: the right button must not toggle.
        QCOMPARE(log.seen.size(), 2);

        // Disabling blocks only the user's input; neither the click nor Space may add to the two
        // events.
        sw->setEnabled(false);
        QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(14, 32));
        QTest::keyClick(sw, Qt::Key_Space);
        QCOMPARE(log.seen.size(), 2);
        // Code still switches a disabled switch.
        sw->setChecked(false);
        QCOMPARE(log.seen.size(), 3);
    }

    // Each path is a list of y positions on a switch 64 high, with its middle at 32: the upper
    // half is on, the lower half off. The half where the knob is let go decides, not the direction
    // or the farthest point reached.
    void knobDrag_data()
    {
        QTest::addColumn<bool>("fromChecked");
        QTest::addColumn<QList<int>>("path"); // press, moves..., release (y only)
        QTest::addColumn<int>("events");
        QTest::addColumn<bool>("finalChecked");

        QTest::newRow("on, dragged down") << false << QList<int>{10, 25, 45, 60} << 1 << true;
        QTest::newRow("off, dragged up") << true << QList<int>{54, 40, 20, 3} << 1 << false;
        // The pointer gets as far as 60 but is released at 12, back in the upper half, so the
        // switch stays on without an event.
        QTest::newRow("past the middle and back") << false << QList<int>{10, 60, 12} << 0 << false;
        // From 54 up to 40 is a real drag, but 40 is still below the middle at 32, so the knob
        // goes back to off.
        QTest::newRow("short of the middle") << true << QList<int>{54, 44, 40} << 0 << true;
        // 200 lies far outside the widget, yet the release still ends the drag, at the lower end.
        QTest::newRow("released far below") << false << QList<int>{10, 70, 200} << 1 << true;
        QTest::newRow("down to where it is") << true << QList<int>{40, 55, 63} << 0 << true;
        // Only 2 pixels of movement in all, too little for a drag, so the release toggles from off
        // to on as a click does.
        QTest::newRow("jitter is a click") << true << QList<int>{30, 31, 32} << 1 << false;
    }
    void knobDrag()
    {
        QFETCH(bool, fromChecked);
        QFETCH(QList<int>, path);
        QFETCH(int, events);
        QFETCH(bool, finalChecked);

        QWidget window;
        auto *sw = new TECSwitch(&window);
        sw->setChecked(fromChecked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ChangeLog log;
        log.watch(sw);

        // For {10, 25, 45, 60} this presses at 10, moves to 25, 45 and 60 and releases at 60. The
        // last point is both a move and the release, so the pointer is already there when the
        // button goes up.
        QTest::mousePress(sw, Qt::LeftButton, {}, QPoint(14, path.first()));
        for (int i = 1; i < path.size(); ++i)
            QTest::mouseMove(sw, QPoint(14, path.at(i)));
        QCOMPARE(log.seen.size(), 0); // nothing changes before the knob is let go
        QTest::mouseRelease(sw, Qt::LeftButton, {}, QPoint(14, path.last()));

        QCOMPARE(log.seen.size(), events);
        QCOMPARE(sw->Checked(), finalChecked);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("toggles");

        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << true;
        // The keypad's Enter comes with KeypadModifier set, so the switch cannot simply demand
        // that no modifier is present; Shift, Ctrl and Alt in the rows below must still be
        // refused.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Shift+Space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << false;
        QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << false;
        QTest::newRow("X") << int(Qt::Key_X) << 0 << false;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, toggles);

        // A key the switch does not take must reach its parent (the window's shortcuts).
        testutils::KeyRecordingParent parent;
        // Qt offers a key event that a child widget ignores to its parent, so the parent's record
        // shows which keys the switch left alone.
        auto *sw = new TECSwitch(&parent);
        sw->setChecked(true);
        ChangeLog log;
        log.watch(sw);

        QTest::keyClick(sw, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(log.seen.size(), toggles ? 1 : 0);
        // The start is off, so Checked is true exactly when the key did not toggle.
        QCOMPARE(sw->Checked(), !toggles);
        // Each key has one taker: a toggling key must not reach the parent as well, and a refused
        // one must not be swallowed.
        QCOMPARE(parent.keys.contains(key), !toggles);
    }

    void heldKeyTogglesOnce()
    {
        TECSwitch sw;
        ChangeLog log;
        log.watch(&sw);
        QKeyEvent first(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        // The last argument marks the event as auto-repeat, as sent while a key is held; that flag
        // is all that sets it apart from the first press.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                         true);
        QApplication::sendEvent(&sw, &first);
        // sendEvent() does not take ownership, so the same stack object can be sent twice.
        QApplication::sendEvent(&sw, &repeat);
        QApplication::sendEvent(&sw, &repeat);
        QCOMPARE(log.seen.size(), 1);
    }

    // The colour set through GrooveUncheckedClr belongs to the unchecked position, so it must
    // appear while the switch is on and be absent while it is off.
    void grooveColour_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("grooveColour");
        QTest::addColumn<QColor>("probe");
        QTest::addColumn<bool>("shown");

        QTest::newRow("on, green") << false << int(clGreen) << QColor(0, 128, 0) << true;
        QTest::newRow("off, green") << true << int(clGreen) << QColor(0, 128, 0) << false;
        QTest::newRow("on, red") << false << int(clRed) << QColor(255, 0, 0) << true;
        QTest::newRow("off, red") << true << int(clRed) << QColor(255, 0, 0) << false;
    }
    void grooveColour()
    {
        QFETCH(bool, checked);
        QFETCH(int, grooveColour);
        QFETCH(QColor, probe);
        QFETCH(bool, shown);

        TECSwitch sw;
        sw.setGrooveUncheckedClr(grooveColour);
        sw.setChecked(checked);
        // grab() renders the widget without showing it. No size has been set, so the next check
        // also pins the natural size of 28 by 64.
        const QImage image = sw.grab().toImage();
        QCOMPARE(image.size(), QSize(28, 64));
        // The groove counts as painted only with more than 20 pixels of the exact colour, so a few
        // stray matches do not pass for it.
        QCOMPARE(countPixels(image, probe.rgb()) > 20, shown);
    }

    void knobShowsPosition()
    {
        // Up is on: the knob sits at the top while on and at the bottom while off.
        TECSwitch sw;
        sw.setChecked(false);
        const QImage on = sw.grab().toImage();
        sw.setChecked(true);
        const QImage off = sw.grab().toImage();
        // The knob's colour is sampled, not assumed. The two probes mirror each other on the 64
        // pixel height, 10 from the top and 64 - 10 = 54, and each must show the knob in one
        // position only.
        const QRgb knob = on.pixel(14, 10);
        QCOMPARE(off.pixel(14, 54), knob);
        QVERIFY(on.pixel(14, 54) != knob);
        QVERIFY(off.pixel(14, 10) != knob);
    }

    void hintAndAccessibleText()
    {
        TECSwitch sw;
        sw.setHint(QStringLiteral("Ctrl + A toggles switch"));
        // The hint is stored but gives no tool tip until ShowHint is set, whichever of the two is
        // set first.
        QCOMPARE(sw.toolTip(), QString());
        sw.setShowHint(true);
        QCOMPARE(sw.toolTip(), QStringLiteral("Ctrl + A toggles switch"));

        // Qt owns and caches this interface, so it is not deleted here. It is also fetched only
        // once: the later checks rely on it answering from the switch's current state.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&sw);
        QVERIFY(iface);
        sw.setChecked(false);
        // The spoken name is a label followed by the position, with "Switch" standing in while no
        // label is set. Unchecked reads as "on".
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Switch, on"));
        sw.setAccessibleLabel(QStringLiteral("Con A switch"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Con A switch, on"));
        sw.setChecked(true);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Con A switch, off"));
        QCOMPARE(iface->text(QAccessible::Description), sw.Hint());
        QCOMPARE(sw.focusPolicy(), Qt::StrongFocus);
    }
};

TETRALINE_TEST(TstECSwitch);
#include "tst_ecswitch.moc"
