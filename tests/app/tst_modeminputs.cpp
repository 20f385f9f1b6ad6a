// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/timer.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

// Checks the option that lets a terminal send although no modem input is active: its default, its
// menu action, its effect on a periodic send and its place in the options file. The tests toggle
// the action and read the property of the serial object, or set the property and read the action,
// since the two must stay in step. con(id) gives the objects of one terminal and is used while an
// AppFixture is alive. The declaration below lets a ConnectionId be a column of a test table.
Q_DECLARE_METATYPE(ConnectionId)

namespace {

// Looks the action up by object name, for example Act_SendWithoutModemInputs_B. findChild()
// returns null if there is none, which offByDefaultInBothMenus() tests for every letter.
QAction *sendWithout(ConnectionId id)
{
    return con(id).Term->findChild<QAction *>(QStringLiteral("Act_SendWithoutModemInputs_") +
                                              letterOf(id));
}

} // namespace

// "Send without modem inputs" in the terminal's and the accordion page's context menus.
class TstModemInputs : public QObject
{
    Q_OBJECT
private slots:
    void offByDefaultInBothMenus()
    {
        AppFixture app;
        for (ConnectionId id : AllConnections) {
            const Connection &c = con(id);
            QAction *action = sendWithout(id);
            QVERIFY(action && action->isCheckable() && !action->isChecked());
            QCOMPARE(action->text(), "Send &without modem inputs");
            QVERIFY(c.Term->actions().contains(action));
            // It is the same QAction in both widgets, so a tick set in one menu shows in the
            // other.
            QVERIFY(c.Accord->actions().contains(action));
            QCOMPARE(c.Accord->contextMenuPolicy(), Qt::ActionsContextMenu);
            QCOMPARE(c.Serial->SendWithoutModemInputs(), false);
        }
    }

    // On a plain pty no modem input is active: the block goes out only with the option.
    void periodicBlockOnAPlainPty_data()
    {
        QTest::addColumn<ConnectionId>("id");
        QTest::addColumn<bool>("on");
        QTest::newRow("A on") << ConnectionId::A << true;
        QTest::newRow("D on") << ConnectionId::D << true;
        QTest::newRow("B off") << ConnectionId::B << false;
    }
    void periodicBlockOnAPlainPty()
    {
        QFETCH(ConnectionId, id);
        QFETCH(bool, on);
        AppFixture app;
        // Declared after the fixture, so it is destroyed first, while the connection it opened
        // still exists.
        OpenLine open(id);
        QVERIFY(open.ok());
        const Connection &c = con(id);
        c.SendMemo->setLines({"ping"});
        if (on)
            sendWithout(id)->trigger();
        QCOMPARE(c.Serial->SendWithoutModemInputs(), on);
        // Counted after the line is open, so that mid(before) below leaves out what opening
        // logged.
        const qsizetype before = app.newLogLines().size();

        // Emitted by hand to get exactly one send at once, without waiting for the interval.
        emit c.Timer->OnTimer(c.Timer);
        const QString letter(letterOf(id));
        // "ping" is four bytes long, hence the count of 4.
        const QString second = on ? QStringLiteral("WriteCount : 4")
                                  : "Could not send to " + letter + " " + open.pty.slavePath();
        QCOMPARE(app.newLogLines().mid(before),
                 (QStringList{"Modem Status " + letter + " :0", second}));
        QCOMPARE(open.pty.readAll(on ? 5000 : 200), on ? QByteArray("ping") : QByteArray());
    }

    // The menu shows the option however it was set.
    void followsTheProperty()
    {
        AppFixture app;
        TLazSerial *serial = con(ConnectionId::C).Serial;
        serial->setProperty("SendWithoutModemInputs", true);
        QVERIFY(sendWithout(ConnectionId::C)->isChecked());
        // The trigger turns a ticked action off. Had the action not followed the property, this
        // would tick it and leave the property true.
        sendWithout(ConnectionId::C)->trigger();
        QCOMPARE(serial->SendWithoutModemInputs(), false);
    }

    void keptInTheOptionsFile()
    {
        QTemporaryDir dir;
        const QString session = dir.filePath("session.ini");
        {
            // The inner block is the first run: the files are read after this fixture is gone.
            AppFixture app({}, session);
            sendWithout(ConnectionId::B)->trigger();
        }
        QVERIFY(!testutils::readFile(session).contains("SendWithoutModemInputs"));
        // The key must come directly after the section line, so it has to be the first one in
        // [Serial_B].
        QVERIFY(testutils::readFile(dir.filePath("session-options.ini"))
                    .contains("[Serial_B]\nSendWithoutModemInputs=true"));
        AppFixture again({}, session);
        for (ConnectionId id : AllConnections) {
            QCOMPARE(con(id).Serial->SendWithoutModemInputs(), id == ConnectionId::B);
            QCOMPARE(sendWithout(id)->isChecked(), id == ConnectionId::B);
        }
    }
};

TETRALINE_TEST(TstModemInputs);
#include "tst_modeminputs.moc"
