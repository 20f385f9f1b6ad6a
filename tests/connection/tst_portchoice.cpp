// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/ptypair.h"
#include "common/testutils.h"
#include "connection/portquery.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/timer.h"

#include <QSignalSpy>
#include <QTest>

// Drives the port boxes of a running app and checks what a pick does to the switch, the serial
// port, the log and the caption. Each test builds an AppFixture from a list of port names, chooses
// through pick() or a key press, and compares the log lines that follow. The switch reads
// inverted: Checked() true means off, so setChecked(false) switches a Connection on. Ports that
// get opened are the slave ends of pseudo-terminal pairs. The macro here lets a ConnectionId be a
// column in the data tables.
Q_DECLARE_METATYPE(ConnectionId)

namespace {

QString name(ConnectionId id)
{
    // Counts letters up from A by the numeric value of the id, so an id of value 2 gives "Con C";
    // the enumerators must stay in letter order.
    return "Con " + QString(QChar(u'A' + int(id)));
}

// A user's pick of item `index`.
void pick(TComboBox *box, int index)
{
    box->setItemIndex(index);
    // Setting the index alone only moves the selection. The signal is what makes it a user's
    // choice, and it comes second so that a handler already finds the new item selected.
    emit box->activated(index);
}

// Gives both choice tests one row per Connection, so a failure names the letter it happened on.
void addLetterRows()
{
    QTest::addColumn<ConnectionId>("id");
    for (ConnectionId id : AllConnections)
        QTest::newRow(qPrintable(name(id))) << id;
}

// A failing check returns from this helper only: the test is marked as failed, but the caller runs
// on.
void verifyOff(const Connection &c)
{
    QVERIFY(c.Switch->Checked());
    QVERIFY(!c.Serial->Active());
    QCOMPARE(c.Accord->ImageIndex(), 2);
    QVERIFY(!c.SendStrings->Checked());
    QVERIFY(!c.SendStrings->isEnabled());
    QVERIFY(!c.Timer->Enabled());
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name and the ending _data.
class TstPortChoice : public QObject
{
    Q_OBJECT
private slots:
    void choiceWhileOn_data() { addLetterRows(); }
    void choiceWhileOn()
    {
        QFETCH(ConnectionId, id);
        // Declared before the app, so the pairs are destroyed after it and the open port never
        // loses its other end first.
        PtyPair first;
        PtyPair second;
        QVERIFY(first.isValid() && second.isValid());
        AppFixture app({first.slavePath(), second.slavePath()});
        const Connection &c = con(id);
        pick(c.Port, 0);
        c.Switch->setChecked(false);
        QVERIFY(c.Serial->Active());
        // Ticked here so that verifyOff() proves the pick unticks it, instead of finding it
        // unticked from the start.
        c.SendStrings->setChecked(true);
        // Leaves the lines of the first pick and the switch-on out of the comparison below.
        const qsizetype before = app.newLogLines().size();

        pick(c.Port, 1);
        // The order matters: the old port is closed and the disconnect logged before the new name
        // is set.
        QCOMPARE(app.newLogLines().mid(before),
                 (QStringList{"Port " + first.slavePath() + " closed", name(id) + " disconnected",
                              name(id) + " set to " + second.slavePath()}));
        verifyOff(c);
        QCOMPARE(c.Serial->Device(), second.slavePath());
        QCOMPARE(c.Accord->Caption(), name(id) + " - " + second.slavePath());

        // The new device is the one opened at the next switch-on.
        const qsizetype beforeOn = app.newLogLines().size();
        c.Switch->setChecked(false);
        QVERIFY(c.Serial->Active());
        QCOMPARE(app.newLogLines().mid(beforeOn),
                 (QStringList{"Port " + second.slavePath() + " connected",
                              name(id) + " connected to " + second.slavePath()}));
        // Sent through the second pair only, so its arrival in the terminal shows which device is
        // really open. It comes in through the event loop, hence the wait.
        QVERIFY(second.write("via second"));
        QTRY_COMPARE_WITH_TIMEOUT(c.Term->Lines(), QStringList{"via second"}, 10000);
    }

    void choiceWhileOff_data() { addLetterRows(); }
    void choiceWhileOff()
    {
        QFETCH(ConnectionId, id);
        PtyPair pty;
        QVERIFY(pty.isValid());
        // The first name is never opened. Picking item 1 shows that the index decides, not the
        // head of the list.
        AppFixture app({QStringLiteral("ttyUSB7"), pty.slavePath()});
        const Connection &c = con(id);
        QSignalSpy switchChanges(c.Switch, &TECSwitch::OnChange);

        pick(c.Port, 1);
        QCOMPARE(app.newLogLines(), QStringList{name(id) + " set to " + pty.slavePath()});
        // The final state alone would not reveal a switch that went on and off again; the count
        // does.
        QCOMPARE(switchChanges.count(), 0);
        verifyOff(c);
        QCOMPARE(c.Serial->Device(), pty.slavePath());
        QCOMPARE(c.Accord->Caption(), name(id) + " - " + pty.slavePath());

        c.Switch->setChecked(false);
        // Skips the "set to" line already checked above.
        QCOMPARE(app.newLogLines().mid(1),
                 (QStringList{"Port " + pty.slavePath() + " connected",
                              name(id) + " connected to " + pty.slavePath()}));
    }

    // Opening the list while on leaves the Connection alone; re-picking its own port after
    // the refresh still switches it off.
    void samePortAgain()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        AppFixture app({pty.slavePath()});
        const Connection &a = con(ConnectionId::A);
        pick(a.Port, 0);
        a.Switch->setChecked(false);
        QVERIFY(a.Serial->Active());
        const qsizetype before = app.newLogLines().size();

        a.Port->showPopup();
        a.Port->hidePopup();
        // The opening refilled the list and dropped the selection, though the port itself stays
        // open.
        QCOMPARE(a.Port->ItemIndex(), -1);
        QVERIFY(a.Serial->Active());
        QCOMPARE(app.newLogLines().size(), before);

        // A real key pick: Down moves from no selection to the first item.
        a.Port->setFocus();
        // With a single item, the key can change the index only because the refresh has cleared
        // it.
        QTest::keyClick(a.Port, Qt::Key_Down);
        QCOMPARE(a.Port->ItemIndex(), 0);
        QCOMPARE(app.newLogLines().mid(before),
                 (QStringList{"Port " + pty.slavePath() + " closed", "Con A disconnected",
                              "Con A set to " + pty.slavePath()}));
        verifyOff(a);
        QCOMPARE(a.Serial->Device(), pty.slavePath());
    }

    void dropDownRefreshes_data()
    {
        QTest::addColumn<ConnectionId>("id");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("Con A") << ConnectionId::A << true;
        // The one Connection whose list stays as it was at the start, which is why this table is
        // written out by hand.
        QTest::newRow("Con B") << ConnectionId::B << false;
        QTest::newRow("Con C") << ConnectionId::C << true;
        QTest::newRow("Con D") << ConnectionId::D << true;
    }
    void dropDownRefreshes()
    {
        QFETCH(ConnectionId, id);
        QFETCH(bool, refreshed);
        const QStringList atStart{"ttyS4", "ttyUSB0"};
        // The name with a comma must arrive as one item and not be split in two.
        QStringList present{"ttyACM0", "name with, comma", "ttyUSB0"};
        AppFixture app(atStart);
        const Connection &c = con(id);
        QCOMPARE(c.Port->Items(), atStart);
        c.Port->setItemIndex(1); // a selection the refresh must drop
        const QString device = c.Serial->Device();
        const QString caption = c.Accord->Caption();

        // Captures by reference, so the later assignment to present changes the answer without a
        // new source being set.
        setPortNameSource([&present] { return present; });
        c.Port->showPopup();
        c.Port->hidePopup();
        if (refreshed) {
            QCOMPARE(c.Port->Items(), present);
            QCOMPARE(c.Port->ItemIndex(), -1);
            QCOMPARE(c.Port->currentText(), QString());
        } else {
            QCOMPARE(c.Port->Items(), atStart);
            QCOMPARE(c.Port->ItemIndex(), 1);
        }

        // Each opening asks anew.
        present = QStringList{"ttyUSB3"};
        emit c.Port->OnDropDown(c.Port);
        QCOMPARE(c.Port->Items(), refreshed ? present : atStart);

        // A refresh is not a choice: nothing is logged, and device, caption and switch stay as
        // they were.
        QCOMPARE(app.newLogLines(), QStringList());
        QCOMPARE(c.Serial->Device(), device);
        QCOMPARE(c.Accord->Caption(), caption);
        QVERIFY(c.Switch->Checked());
    }
};

TETRALINE_TEST(TstPortChoice);
#include "tst_portchoice.moc"
