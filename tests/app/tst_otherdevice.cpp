// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/ptypair.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/ecswitch.h"

#include <QAction>
#include <QInputDialog>
#include <QMessageBox>
#include <QTest>

namespace {

// Checks the menu action through which a user types a device name instead of picking one from the
// port list. The action opens a modal dialog and trigger() comes back after it has closed, so the
// answer has to be arranged before the trigger, with answerWith() or whenModalShown(). An accepted
// name must reach the serial object, the page caption, the port list and the log, and an open port
// is closed first. A refused or cancelled one must leave the device as it was and log nothing.
// Ptys stand in for serial hardware.
QAction *otherDevice(ConnectionId id)
{
    return con(id).Port->findChild<QAction *>(QStringLiteral("Act_OtherDevice_") +
                                              QChar(u'A' + int(id)));
}

// Answers the device dialog with `path`; a refusal's box, if one follows, is closed and its
// text kept in `refusal`.
void answerWith(const QString &path, QString *refusal = nullptr)
{
    // The lambda runs after answerWith() has returned, so it captures by value. `refusal` is
    // copied as a pointer, and the string it points to must live until the dialog is done.
    testutils::whenModalShown([=](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        QVERIFY(dialog);
        dialog->setTextValue(path);
        if (refusal) {
            // Arranged before accept() below, because accepting a bad name is what brings up the
            // box.
            testutils::whenModalShown([=](QWidget *box) {
                auto *message = qobject_cast<QMessageBox *>(box);
                *refusal = message ? message->text() : QStringLiteral("not a message box");
                box->close();
            });
        }
        dialog->accept();
    });
}

} // namespace

class TstOtherDevice : public QObject
{
    Q_OBJECT
private slots:
    void inEveryPortListsMenu()
    {
        AppFixture app;
        for (ConnectionId id : AllConnections) {
            QAction *action = otherDevice(id);
            QVERIFY(action);
            QCOMPARE(action->text(), "&Other device…");
            QVERIFY(con(id).Port->actions().contains(action));
            // With this policy Qt builds the context menu from the widget's actions, so being in
            // actions() is enough to appear there.
            QCOMPARE(con(id).Port->contextMenuPolicy(), Qt::ActionsContextMenu);
        }
    }

    // A typed path is used as a pick would be: switched off, caption, log line, next switch-on.
    void ptyPathWhileOn()
    {
        // Both ptys are declared before the fixture and so outlive it and any port it still has
        // open.
        PtyPair first;
        PtyPair second;
        QVERIFY(first.isValid() && second.isValid());
        AppFixture app({"/dev/ttyUSB0"});
        const Connection &d = con(ConnectionId::D);
        d.Serial->setDevice(first.slavePath());
        // Unchecking the switch connects, so the new name is typed while the port is open.
        d.Switch->setChecked(false);
        QVERIFY(d.Serial->Active());
        const int before = int(app.newLogLines().size());

        answerWith(second.slavePath());
        otherDevice(ConnectionId::D)->trigger();

        // The order is part of the check: the old port is closed and reported under its old name
        // before the new device is announced.
        QCOMPARE(app.newLogLines().mid(before),
                 (QStringList{"Port " + first.slavePath() + " closed", "Con D disconnected",
                              "Con D set to " + second.slavePath()}));
        // The switch stays off after the change; the new device is opened by the next switch-on
        // below.
        QVERIFY(d.Switch->Checked());
        QCOMPARE(d.Serial->Device(), second.slavePath());
        QCOMPARE(d.Accord->Caption(), "Con D - " + second.slavePath());
        QCOMPARE(d.Port->currentText(), second.slavePath());
        // The typed name is added after the entries that came from the port source.
        QCOMPARE(d.Port->Items(), (QStringList{"/dev/ttyUSB0", second.slavePath()}));

        d.Switch->setChecked(false);
        QVERIFY(d.Serial->Active());
        QCOMPARE(app.newLogLines().last(), "Con D connected to " + second.slavePath());
        QVERIFY(second.write("via the typed path"));
        // Received text arrives through the event loop, so the check is repeated for up to ten
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(d.Term->Lines(), QStringList{"via the typed path"}, 10000);
        d.Switch->setChecked(true);

        // Typed again, the name is not listed twice.
        answerWith(second.slavePath());
        otherDevice(ConnectionId::D)->trigger();
        QCOMPARE(d.Port->Items(), (QStringList{"/dev/ttyUSB0", second.slavePath()}));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        const QString control =
            "A device name cannot hold control characters, such as a line break or a tab.";
        QTest::newRow("tab") << "/dev/tty\tUSB0" << control;
        // A line break at the end could also pass for a trailing blank; the control character
        // reason must win.
        QTest::newRow("line break") << "/dev/ttyUSB0\n" << control;
        // Delete is 0x7f, above the printable range, so a test for codes below 0x20 alone would
        // miss it.
        QTest::newRow("delete") << QString("/dev/\x7f") << control;
        // A blank at the end is refused, not trimmed off.
        QTest::newRow("trailing blank") << "/dev/ttyUSB0 "
                                        << "A device name cannot begin or end with a blank.";
        QTest::newRow("empty") << ""
                               << "No device name given.";
    }
    void refusedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        AppFixture app({"/dev/ttyUSB0"});
        const Connection &b = con(ConnectionId::B);
        // Kept from before the dialog, because the message must name it and the device must still
        // equal it afterwards.
        const QString device = b.Serial->Device();
        QString refusal;
        answerWith(name, &refusal);
        otherDevice(ConnectionId::B)->trigger();
        // The start and the end of the message are compared, not what may lie between them; the
        // whole text is printed on failure.
        QVERIFY2(refusal.startsWith(reason), qPrintable(refusal));
        QVERIFY(refusal.endsWith("\nCon B keeps " + device + "."));
        QCOMPARE(b.Serial->Device(), device);
        QCOMPARE(b.Accord->Caption(), "Con B - " + device);
        QCOMPARE(b.Port->Items(), QStringList{"/dev/ttyUSB0"});
        QCOMPARE(app.newLogLines(), QStringList{});
    }

    void cancelledChangesNothing()
    {
        AppFixture app;
        // Rejecting is what the Cancel button does. No refusal box is expected afterwards, so none
        // is arranged.
        testutils::whenModalShown([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
        otherDevice(ConnectionId::A)->trigger();
        QCOMPARE(con(ConnectionId::A).Serial->Device(), "COM1");
        QCOMPARE(app.newLogLines(), QStringList{});
    }
};

TETRALINE_TEST(TstOtherDevice);
#include "tst_otherdevice.moc"
