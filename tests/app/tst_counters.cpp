// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/counters.h"
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/pagecontrol.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Checks the counter strip of each connection: what it shows, when its timer runs, and that its
// visibility is kept from one run to the next. A test builds an AppFixture, finds the strip and
// its menu action by object names that end in the connection's letter, and reads the strip's text
// and properties. The traffic tests first call showStrip and then open a pseudo-terminal line,
// because the strip is expected to tick only while it is in view and its port is open. The
// metatype declaration lets a ConnectionId be a column of test data.
Q_DECLARE_METATYPE(ConnectionId)

namespace {

CounterStrip *strip(ConnectionId id)
{
    return child<CounterStrip>(QStringLiteral("Counters_") + letterOf(id));
}

QAction *showCounters(ConnectionId id)
{
    return con(id).Term->findChild<QAction *>(QStringLiteral("Act_ShowCounters_") + letterOf(id));
}

bool ticking(ConnectionId id)
{
    // Takes the first timer found below the strip, so giving the strip a second timer could make
    // this read the wrong one.
    return strip(id)->findChild<QTimer *>()->isActive();
}

// Shows the Connection's terminal tab and its counters.
void showStrip(ConnectionId id)
{
    // The page comes first: a widget is visible only if its parents are, so a strip on a page
    // behind would fail the check below. A failed check returns from this helper only, and the
    // calling test runs on.
    FmMain->PageControl1->setActivePage(con(id).TermTab);
    showCounters(id)->trigger();
    QVERIFY(strip(id)->isVisible());
}

} // namespace

class TstCounters : public QObject
{
    Q_OBJECT
private slots:
    // Hidden, the strip takes no room: the terminal fills its panel as laid out.
    void hiddenByDefault()
    {
        AppFixture app;
        for (ConnectionId id : AllConnections) {
            const Connection &c = con(id);
            FmMain->PageControl1->setActivePage(c.TermTab);
            CounterStrip *s = strip(id);
            QVERIFY(s);
            QCOMPARE(s->accessibleName(), conName(id) + " counters");
            QCOMPARE(s->property("Shown").toBool(), false);
            QVERIFY(!s->isVisible());
            QVERIFY(!ticking(id));
            QAction *action = showCounters(id);
            QVERIFY(action && action->isCheckable() && !action->isChecked());
            QCOMPARE(action->text(), "Show &counters");
            QVERIFY(c.Term->actions().contains(action));

            // The terminal begins 5 pixels below the top of its panel's contents. Shown, the strip
            // takes its height off the bottom and nothing else moves. The geometry is polled
            // because layouts are applied from the event loop.
            const QRect laidOut = c.TermPanel->contentsRect().adjusted(0, 5, 0, 0);
            QCOMPARE(c.Term->geometry(), laidOut);
            action->trigger();
            QVERIFY(s->isVisible());
            QTRY_COMPARE(c.Term->geometry(), laidOut.adjusted(0, 0, 0, -s->height()));
            QCOMPARE(s->geometry().bottom(), laidOut.bottom());
            QVERIFY(!ticking(id)); // the port is closed
            action->trigger();
            QTRY_COMPARE(c.Term->geometry(), laidOut);
        }
    }

    void countsMatchThePty_data()
    {
        QTest::addColumn<ConnectionId>("id");
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("sent");
        QTest::newRow("A one byte each way") << ConnectionId::A << 1 << 1;
        QTest::newRow("C many chunks") << ConnectionId::C << 3000 << 2000;
        QTest::newRow("D nothing sent") << ConnectionId::D << 17 << 0;
    }
    void countsMatchThePty()
    {
        QFETCH(ConnectionId, id);
        QFETCH(int, received);
        QFETCH(int, sent);
        AppFixture app;
        const Connection &c = con(id);
        showStrip(id);
        OpenLine open(id);
        QVERIFY(open.ok());
        QTRY_VERIFY(ticking(id));

        QVERIFY(open.pty.write(QByteArray(received, 'r')));
        const QByteArray out(sent, 's');
        // With nothing to send this writes an empty array, which must count as 0 bytes written.
        QCOMPARE(c.Serial->WriteBytes(out), sent);
        QCOMPARE(open.pty.read(sent), out);
        // Polled: each rate stays up for a second after its bytes.
        QTRY_VERIFY_WITH_TIMEOUT(strip(id)->property("RateReceived").toLongLong() > 0, 10000);
        // With nothing sent the rate would never rise, and the wait would run into its timeout.
        if (sent)
            QTRY_VERIFY_WITH_TIMEOUT(strip(id)->property("RateSent").toLongLong() > 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(c.Serial->BytesReceived(), received, 10000);
        QCOMPARE(c.Serial->BytesSent(), sent);
        const QString shown = QStringLiteral("Received: %1 bytes").arg(received);
        QTRY_VERIFY_WITH_TIMEOUT(strip(id)->text().startsWith(shown), 10000);
        QVERIFY2(strip(id)->text().contains(QStringLiteral("Sent: %1 bytes").arg(sent)),
                 qPrintable(strip(id)->text()));
        // A second without traffic brings the rates back to 0.
        QTRY_COMPARE_WITH_TIMEOUT(strip(id)->property("RateReceived").toLongLong(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(strip(id)->property("RateSent").toLongLong(), 0, 10000);

        // Switched off, the counts stay in view and the strip stops ticking.
        c.Switch->setChecked(true);
        // A checked switch means off, as accessibleNames in the desktop tests also shows.
        QTRY_VERIFY(!ticking(id));
        QVERIFY(strip(id)->text().startsWith(shown));
        // Switched on again, they start from 0.
        c.Switch->setChecked(false);
        QVERIFY(c.Serial->Active());
        QTRY_VERIFY(strip(id)->text().startsWith("Received: 0 bytes (0 B/s)    Sent: 0 bytes"));
    }

    // Out of sight the strip does not tick, though the port is open.
    void ticksOnlyWhileSeen()
    {
        AppFixture app;
        showStrip(ConnectionId::B);
        OpenLine open(ConnectionId::B);
        QVERIFY(open.ok());
        QTRY_VERIFY(ticking(ConnectionId::B));
        FmMain->PageControl1->setActivePage(con(ConnectionId::A).TermTab);
        // Checked without waiting: the timer has to stop and start within the page change itself,
        // not at some later event.
        QVERIFY(!ticking(ConnectionId::B));
        FmMain->PageControl1->setActivePage(con(ConnectionId::B).TermTab);
        QVERIFY(ticking(ConnectionId::B));
        showCounters(ConnectionId::B)->trigger();
        QVERIFY(!ticking(ConnectionId::B));
        QCOMPARE(strip(ConnectionId::B)->property("RateReceived").toLongLong(), 0);
    }

    void keptInTheOptionsFile()
    {
        QTemporaryDir dir;
        const QString session = dir.filePath("session.ini");
        {
            // The inner scope ends the first fixture before the files are read and before a second
            // one starts on the same session.
            AppFixture app({}, session);
            showCounters(ConnectionId::C)->trigger();
        }
        // The strip's state goes to a file beside the session file, named after it with "-options"
        // added, and the session file itself stays free of it.
        QVERIFY(!testutils::readFile(session).contains("Counters"));
        QVERIFY(testutils::readFile(dir.filePath("session-options.ini")).contains("[Counters_C]"));
        AppFixture again({}, session);
        for (ConnectionId id : AllConnections) {
            QCOMPARE(strip(id)->Shown(), id == ConnectionId::C);
            QCOMPARE(showCounters(id)->isChecked(), id == ConnectionId::C);
        }
    }
};

TETRALINE_TEST(TstCounters);
#include "tst_counters.moc"
