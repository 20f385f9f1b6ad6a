// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/uabout.h"
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/ptypair.h"
#include "common/scriptedline.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/colordialog.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/eclink.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/editbutton.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/pagecontrol.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Counts the presses of one key that reach a widget.
class KeySpy final : public QObject
{
public:
    // Qt asks the most recently installed filter first, so the spy sees a key before the target
    // handles it. Qt drops the filter when the spy is destroyed.
    KeySpy(QObject *target, int key)
        : m_key(key)
    {
        target->installEventFilter(this);
    }
    int presses = 0;

protected:
    // Returning false lets the event go on to the target, so watching does not change what is
    // tested. Shortcut overrides and key releases have other event types and are not counted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_key)
            ++presses;
        return false;
    }

private:
    int m_key;
};

// Keys go to the focused control first, as they do from a keyboard.
QWidget *keyTarget()
{
    // With no control focused, the main window itself gets the key.
    return QApplication::focusWidget() ? QApplication::focusWidget() : FmMain;
}

// Receives the URLs that QDesktopServices would otherwise pass to the desktop. Qt calls open by
// its name, so it has to remain a slot taking one QUrl. The list keeps repeats, so a link that
// opens twice is noticed.
class UrlCatcher final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Answers the colour dialog once: with `colour`, or cancels when it is invalid.
void answerColourDialog(QColor colour, QColor *shownWith = nullptr,
                        std::function<void()> whileOpen = {})
{
    // Must be armed before the button is pressed, because the modal dialog then holds the caller
    // until it closes. The lambda copies its arguments, as this function has returned by the time
    // it runs; whatever shownWith points to has to live on in the test.
    testutils::whenModalShown([=](QWidget *modal) {
        auto *dialog = qobject_cast<QColorDialog *>(modal);
        QVERIFY(dialog);
        // Read before anything is changed: this is the colour the dialog opened on.
        if (shownWith)
            *shownWith = dialog->currentColor();
        // Runs while the dialog is still undecided, so changes made here are subject to the accept
        // or reject that follows.
        if (whileOpen)
            whileOpen();
        if (colour.isValid()) {
            dialog->setCurrentColor(colour);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

// An empty name in the data table means wherever the focus happens to be.
QWidget *widgetNamed(const QString &name)
{
    return name.isEmpty() ? keyTarget() : child<QWidget>(name);
}

} // namespace

// Checks the main window's shell: keys, tabs, floating terminals, colours and the about box.
// Handlers are often run by emitting a control's signal directly, and anything modal has its
// answer armed beforehand. Tests that switch a connection on use a ScriptedLine or a pty in place
// of a real port.
class TstShell : public QObject
{
    Q_OBJECT
private slots:
    // Each row names one key and the full state expected after it, so a key that does something
    // extra fails as well. Ctrl with a letter toggles that switch, Shift with a letter opens an
    // accordion page, and a function key picks the tab one below its number: F4 gives 3.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("switchedOn"); // letters whose switch is now on
        QTest::addColumn<int>("tab");            // PageControl1, starting at 4
        QTest::addColumn<int>("page");           // accordion, starting at 2
        const int ctrl = int(Qt::ControlModifier);
        const int shift = int(Qt::ShiftModifier);
        const int alt = int(Qt::AltModifier);
        const QString memoC = QStringLiteral("Mem_C_Send_Strings");
        // The focus is on B's switch, yet the letter decides: A is toggled and B stays off.
        QTest::newRow("ctrl+a") << int(Qt::Key_A) << ctrl << "ECS_B"
                                << "A" << 4 << 2;
        QTest::newRow("ctrl+d") << int(Qt::Key_D) << ctrl << ""
                                << "D" << 4 << 2;
        // Ctrl+C is the usual copy key in a text box; here it toggles C even while the box has the
        // focus.
        QTest::newRow("ctrl+c in a send box") << int(Qt::Key_C) << ctrl << memoC << "C" << 4 << 2;
        // Shift with a letter would open page 0, but with Ctrl held as well the page stays at 2.
        QTest::newRow("ctrl+shift+a toggles only") << int(Qt::Key_A) << (ctrl | shift) << ""
                                                   << "A" << 4 << 2;
        QTest::newRow("f1") << int(Qt::Key_F1) << 0 << ""
                            << "" << 0 << 2;
        // Function keys act with modifiers held too, as this row and the next show.
        QTest::newRow("ctrl+f2") << int(Qt::Key_F2) << ctrl << ""
                                 << "" << 1 << 2;
        QTest::newRow("shift+f4") << int(Qt::Key_F4) << shift << ""
                                  << "" << 3 << 2;
        QTest::newRow("f5 already in front") << int(Qt::Key_F5) << 0 << ""
                                             << "" << 4 << 2;
        // Pages count from 0, so B is page 1.
        QTest::newRow("shift+b") << int(Qt::Key_B) << shift << ""
                                 << "" << 4 << 1;
        // The key does two things: it opens page 0 and still types its letter into the memo, which
        // is checked at the end of the test.
        QTest::newRow("capital a typed") << int(Qt::Key_A) << shift << memoC << "" << 4 << 0;
        QTest::newRow("alt+a") << int(Qt::Key_A) << alt << ""
                               << "" << 4 << 2;
        // Alt does not stop Shift from opening a page, here 3 for D, while Alt alone in the row
        // above does nothing.
        QTest::newRow("alt+shift+d") << int(Qt::Key_D) << (alt | shift) << ""
                                     << "" << 4 << 3;
        QTest::newRow("plain a") << int(Qt::Key_A) << 0 << memoC << "" << 4 << 2;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focus);
        QFETCH(QString, switchedOn);
        QFETCH(int, tab);
        QFETCH(int, page);
        LineFactoryGuard<ScriptedLine> lines; // a toggled switch opens nothing real
        AppFixture app;
        // Each connection gets a device, as a row may switch on whichever letter it names.
        for (ConnectionId id : AllConnections)
            con(id).Serial->setDevice(QStringLiteral("/dev/scripted-line"));
        // Neither the first nor the last page, so a move in either direction shows.
        FmMain->ECAccordion_Container->setItemIndex(2);
        FmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FmMain));
        // Looked up after the window is active, because an empty name depends on the current
        // focus.
        QWidget *target = widgetNamed(focus);
        QVERIFY(target);
        if (!focus.isEmpty()) {
            // The memo lies on the settings tab, which is in front at start.
            target->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), target);
        }
        KeySpy spy(target, key);
        if (key == Qt::Key_A && modifiers == int(Qt::ShiftModifier))
            QTest::keyClick(target, 'A', Qt::ShiftModifier); // with its text
        else
            QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // The switches are inverted: not checked means on. Each connection is compared, so a key
        // that toggles a second switch fails too.
        for (ConnectionId id : AllConnections)
            QCOMPARE(!con(id).Switch->Checked(), switchedOn.contains(letterOf(id)));
        QCOMPARE(FmMain->PageControl1->TabIndex(), tab);
        QCOMPARE(FmMain->ECAccordion_Container->ItemIndex(), page);
        // Acting on a shortcut must neither swallow the key nor deliver it twice; the focused
        // control sees it once.
        QCOMPARE(spy.presses, 1);
        if (QTest::currentDataTag() == QByteArrayLiteral("capital a typed"))
            QVERIFY(con(ConnectionId::C).SendMemo->toPlainText().contains(QLatin1Char('A')));
    }

    void keysPressedAgainSwitchBack()
    {
        LineFactoryGuard<ScriptedLine> lines;
        AppFixture app;
        con(ConnectionId::B).Serial->setDevice(QStringLiteral("/dev/scripted-line"));
        FmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FmMain));
        // The first press opens the line and the second closes it. The target is looked up each
        // time, since the focus may have moved in between.
        QTest::keyClick(keyTarget(), Qt::Key_B, Qt::ControlModifier);
        QVERIFY(con(ConnectionId::B).Serial->Active());
        QTest::keyClick(keyTarget(), Qt::Key_B, Qt::ControlModifier);
        QVERIFY(!con(ConnectionId::B).Serial->Active());
        QCOMPARE(app.newLogLines().last(), QStringLiteral("Con B disconnected"));
    }

    void keysOnlyWhileTheMainWindowIsActive()
    {
        LineFactoryGuard<ScriptedLine> lines;
        AppFixture app;
        con(ConnectionId::B).Serial->setDevice(QStringLiteral("/dev/scripted-line"));
        const Connection &a = con(ConnectionId::A);
        // Floating puts the terminal into a top-level window of its own, so window() on the next
        // line is no longer the main window.
        a.TermPanel->ManualFloat(QPoint(50, 50));
        QWidget *floating = a.TermPanel->window();
        floating->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(floating));
        a.Term->setFocus();
        QTest::keyClick(a.Term, Qt::Key_B, Qt::ControlModifier);
        // Checked means off: the key pressed in the floating window did not reach B's switch.
        QVERIFY(con(ConnectionId::B).Switch->Checked());

        FmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FmMain));
        // Starts as true so that the test also fails if no modal window ever appears.
        bool toggledUnderModal = true;
        // Capturing by reference works here because the emit below does not return until the modal
        // window has closed, so the locals are still alive.
        testutils::whenModalShown([&](QWidget *modal) {
            QTest::keyClick(modal, Qt::Key_B, Qt::ControlModifier);
            // Read while the modal window is still open, so the result belongs to the key pressed
            // there.
            toggledUnderModal = !con(ConnectionId::B).Switch->Checked();
            modal->close();
        });
        emit FmMain->Label10->OnClick(FmMain->Label10);
        QVERIFY(!toggledUnderModal);
    }

    void terminalTabSelectsItsSettingsPage()
    {
        AppFixture app;
        TPageControl *settings = FmMain->PageControl2;
        QCOMPARE(settings->ActivePage(), FmMain->sGeneral);
        FmMain->PageControl1->setActivePage(con(ConnectionId::C).TermTab);
        QCOMPARE(settings->ActivePage(), con(ConnectionId::C).SettingsTab);
        FmMain->PageControl1->setActivePage(FmMain->Settings);
        // Going back to the settings leaves the page chosen by the terminal in place.
        QCOMPARE(settings->ActivePage(), con(ConnectionId::C).SettingsTab);
        // A tab already in front raises nothing.
        settings->setActivePage(FmMain->sGeneral);
        FmMain->PageControl1->setActivePage(FmMain->Settings);
        QCOMPARE(settings->ActivePage(), FmMain->sGeneral);
    }

    void restoredTerminalTabSelectsItsSettingsPageAtFirstShow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.ini"));
        // Tab indexes count from 0, so 2 is C's terminal. The index comes from the session file
        // and nobody clicks a tab, yet the settings page has to follow.
        QVERIFY(testutils::writeFile(path, "[TApplication.FmMain]\r\nPageControl1_TabIndex=2\r\n"));
        AppFixture app({}, path);
        QCOMPARE(FmMain->PageControl1->ActivePage(), con(ConnectionId::C).TermTab);
        QCOMPARE(FmMain->PageControl2->ActivePage(), con(ConnectionId::C).SettingsTab);
    }

    void dockOverDecision()
    {
        AppFixture app;
        for (ConnectionId site : AllConnections) {
            for (ConnectionId dragged : AllConnections) {
                // Asks the site directly, without a drag, for each pairing of site and panel. A
                // site takes its own terminal and refuses the others.
                const bool accept = con(site).DockSite->acceptsDock(
                    con(dragged).TermPanel, {10, 10}, TDragState::dsDragMove);
                QCOMPARE(accept, site == dragged);
            }
        }
    }

    void floatAndDockBack()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        AppFixture app;
        const Connection &a = con(ConnectionId::A);
        a.Serial->setDevice(pty.slavePath());
        // Unchecked means on: this opens the pty, so the device path has to be set first.
        a.Switch->setChecked(false);
        FmMain->PageControl1->setActivePage(a.TermTab);
        // Set before floating, to show that the colour survives the move to another window.
        a.Term->setColor(clRed);

        a.TermPanel->ManualFloat(FmMain->mapToGlobal(QPoint(40, 40)));
        QVERIFY(a.TermPanel->Floating());
        QVERIFY(a.TermPanel->window() != FmMain);
        QVERIFY(a.TermPanel->window()->isVisible());
        // The panel moves as a whole; the terminal remains its child.
        QCOMPARE(a.Term->parentWidget(), a.TermPanel);

        // Received data and colours carry on while it floats.
        QVERIFY(pty.write("while floating"));
        QTRY_COMPARE_WITH_TIMEOUT(a.Term->Lines(), QStringList{"while floating"}, 10000);
        QCOMPARE(a.Term->Color(), clRed);

        // The emptied tab shows the site; a click there docks the terminal back.
        QTest::mouseClick(a.DockSite, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!a.TermPanel->Floating());
        QCOMPARE(a.TermPanel->parentWidget(), a.DockSite);
        // Docked back, the panel fills the site again and does not keep its floating size.
        QCOMPARE(a.TermPanel->geometry(), a.DockSite->contentsRect());
        // The text received while floating is still there, so the memo was moved and not built
        // anew.
        QCOMPARE(a.Term->Lines(), QStringList{"while floating"});
    }

    void dragOutAndBack()
    {
        AppFixture app;
        const Connection &a = con(ConnectionId::A);
        FmMain->PageControl1->setActivePage(a.TermTab);
        QVERIFY(QTest::qWaitForWindowExposed(FmMain));
        const QPoint handle(20, 2); // the strip above the memo
        // Plays a drag in the panel's own coordinates, worked out once after the press. The stop
        // halfway gives the panel a move before the final one: from (20, 2) to (420, 302) it
        // passes (220, 152).
        const auto drag = [&](const QPoint &globalTarget) {
            QTest::mousePress(a.TermPanel, Qt::LeftButton, {}, handle);
            const QPoint local = a.TermPanel->mapFromGlobal(globalTarget);
            QTest::mouseMove(a.TermPanel, (handle + local) / 2);
            QTest::mouseMove(a.TermPanel, local);
            QTest::mouseRelease(a.TermPanel, Qt::LeftButton, {}, local);
        };

        // Dropped where no site takes it: it floats.
        drag(FmMain->frameGeometry().bottomRight() + QPoint(60, 60));
        QVERIFY(a.TermPanel->Floating());

        // Over B's site it is refused and keeps floating.
        FmMain->PageControl1->setActivePage(con(ConnectionId::B).TermTab);
        // Moves B's own terminal away, so its site is empty and a refusal can only be due to whose
        // terminal is dropped.
        con(ConnectionId::B).TermPanel->ManualFloat(QPoint(900, 900));
        drag(con(ConnectionId::B).DockSite->mapToGlobal(QPoint(50, 50)));
        QVERIFY(a.TermPanel->Floating());

        // Over its own site it docks, also where its floating window covers the site.
        FmMain->PageControl1->setActivePage(a.TermTab);
        drag(a.DockSite->mapToGlobal(QPoint(200, 200)));
        QVERIFY(!a.TermPanel->Floating());
        QCOMPARE(a.TermPanel->parentWidget(), a.DockSite);
    }

    void closingTheFloatingWindowDocksBack()
    {
        AppFixture app;
        const Connection &d = con(ConnectionId::D);
        d.TermPanel->ManualFloat(QPoint(100, 100));
        // Fetched after floating, when it is the window made for the panel. The pointer is not
        // used again once that window is closed.
        QWidget *floating = d.TermPanel->window();
        QVERIFY(floating != FmMain);
        floating->close();
        QCOMPARE(d.TermPanel->parentWidget(), d.DockSite);
        // isHidden rather than isVisible: D's tab is not in front, so the panel would not count as
        // visible even when docked properly. Closing the window must not leave it explicitly
        // hidden.
        QVERIFY(!d.TermPanel->isHidden());
    }

    void colourButtons()
    {
        AppFixture app;
        const Connection &b = con(ConnectionId::B);
        QColor shown;
        // Arms the answer for the next emit; each dialog opened below needs its own.
        answerColourDialog(Qt::red, &shown);
        emit b.BackgroundColour->OnButtonClick(b.BackgroundColour);
        QCOMPARE(shown, QColor(Qt::black));
        // One choice reaches three places: the terminal, the send box and the colour button
        // itself. A's colours and B's text colour are checked to be unchanged.
        QCOMPARE(b.Term->Color(), clRed);
        QCOMPARE(b.SendMemo->Color(), clRed);
        QCOMPARE(b.BackgroundColour->Color(), clRed);
        QCOMPARE(con(ConnectionId::A).Term->Color(), clNavy);
        QCOMPARE(con(ConnectionId::A).SendMemo->Color(), clWindow);
        QCOMPARE(b.Term->Font().Color, clYellow);

        // Cancel changes nothing; the next dialog opens on the colour confirmed before.
        answerColourDialog(QColor(), &shown);
        emit con(ConnectionId::C).TextColour->OnButtonClick(con(ConnectionId::C).TextColour);
        // Red was confirmed for B's background and shows up for C's text, so the last colour is
        // shared between buttons.
        QCOMPARE(shown, QColor(Qt::red));
        QCOMPARE(con(ConnectionId::C).Term->Font().Color, clYellow);
        QCOMPARE(con(ConnectionId::C).TextColour->Color(), clWindow);

        answerColourDialog(QColor(0, 0, 255));
        emit con(ConnectionId::C).TextColour->OnButtonClick(con(ConnectionId::C).TextColour);
        QCOMPARE(con(ConnectionId::C).Term->Font().Color, clBlue);
        QCOMPARE(con(ConnectionId::C).SendMemo->Font().Color, clBlue);
        QCOMPARE(con(ConnectionId::C).TextColour->Color(), clBlue);

        // This colour has no connection of its own; it goes to the panels of all connections.
        answerColourDialog(QColor(0, 255, 0));
        emit FmMain->Ed_But_Drag_Drop_Colour->OnButtonClick(FmMain->Ed_But_Drag_Drop_Colour);
        QCOMPARE(FmMain->Ed_But_Drag_Drop_Colour->Color(), clLime);
        for (ConnectionId id : AllConnections)
            QCOMPARE(con(id).TermPanel->Color(), clLime);
    }

    void customColoursKeptOnlyOnOk()
    {
        AppFixture app;
        TColorDialog *dialog = FmMain->ColorDialog1;
        QCOMPARE(dialog->CustomColors().size(), 20);
        // Entries are name=value with the colour in hex, ordered blue, green, red: 000080 is a
        // dark red.
        QCOMPARE(dialog->CustomColors().at(1), QStringLiteral("ColorB=000080"));

        // Changes box 0 and then cancels. Qt holds custom colours for the whole application, so
        // the list has to be left alone explicitly rather than read back regardless.
        answerColourDialog(QColor(), nullptr,
                           [] { QColorDialog::setCustomColor(0, QColor(0x12, 0x34, 0x56)); });
        emit FmMain->Ed_But_Drag_Drop_Colour->OnButtonClick(FmMain->Ed_But_Drag_Drop_Colour);
        QCOMPARE(dialog->CustomColors().at(0), QStringLiteral("ColorA=000000"));

        answerColourDialog(Qt::white, nullptr,
                           [] { QColorDialog::setCustomColor(0, QColor(0x12, 0x34, 0x56)); });
        emit FmMain->Ed_But_Drag_Drop_Colour->OnButtonClick(FmMain->Ed_But_Drag_Drop_Colour);
        // Red 12, green 34 and blue 56 are written in reverse order as 563412.
        QCOMPARE(dialog->CustomColors().at(0), QStringLiteral("ColorA=563412"));
        // Confirming rewrites the list without leading zeros, so 000080 becomes 80; the value is
        // the same.
        QCOMPARE(dialog->CustomColors().at(1), QStringLiteral("ColorB=80"));
        // Qt's dialog has 16 custom boxes, 0 to 15. This entry lies beyond them and must survive
        // the rewrite.
        QCOMPARE(dialog->CustomColors().at(16), QStringLiteral("ColorQ=C0DCC0"));
        // The next run offers the confirmed boxes again.
        QColor box0;
        // The dialog is cancelled; it is opened just to read box 0 while it is up.
        answerColourDialog(QColor(), nullptr, [&] { box0 = QColorDialog::customColor(0); });
        emit FmMain->Ed_But_Drag_Drop_Colour->OnButtonClick(FmMain->Ed_But_Drag_Drop_Colour);
        QCOMPARE(box0, QColor(0x12, 0x34, 0x56));
    }

    void aboutBox()
    {
        AppFixture app;
        QStringList texts;
        // Two rounds, closing the box once by its button and once by its window. The second also
        // shows that the text is not added to each time the box opens.
        for (int run = 0; run < 2; ++run) {
            // Pointing at the label puts an override cursor in place. Qt stacks these, so one that
            // is not taken back would stay over the whole application.
            FmMain->Label10MouseEnter(nullptr);
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
            bool centred = false;
            testutils::whenModalShown([&](QWidget *modal) {
                QCOMPARE(modal, FmAbout);
                texts << FmAbout->Label1->Caption();
                // The centres may differ by up to 8 pixels, horizontal and vertical distance added
                // together, which leaves room for rounding and window frames.
                centred = (FmAbout->frameGeometry().center() - FmMain->frameGeometry().center())
                              .manhattanLength() <= 8;
                if (run == 0)
                    QTest::mouseClick(FmAbout->Button1, Qt::LeftButton);
                else
                    FmAbout->close();
            });
            emit FmMain->Label10->OnClick(FmMain->Label10);
            QVERIFY(!FmAbout->isVisible());
            // No leave event was sent, so opening the box has to restore the cursor by itself.
            QCOMPARE(QApplication::overrideCursor(), nullptr);
            QVERIFY(centred);
        }
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], texts[1]);
        QVERIFY(texts[0].startsWith(
            QStringLiteral("A multi-terminal serialport tester and string analyser.\r\n\r\n")));
        QVERIFY(texts[0].endsWith(QStringLiteral("\r\n\r\nFor more info contact Ferrow at:")));
        QVERIFY(texts[0].contains(QStringLiteral("WITHOUT ANY WARRANTY")));
        QCOMPARE(FmAbout->size(), QSize(210, 225));

        // Without a click, leaving the label is what restores the cursor.
        FmMain->Label10MouseEnter(nullptr);
        FmMain->Label10MouseLeave(nullptr);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void mailLink()
    {
        AppFixture app;
        UrlCatcher catcher;
        // Diverts mailto links to the catcher, so the click starts no mail program.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
        // Shown without being modal, so the test can go on to click the link itself.
        FmAbout->show();
        QTest::mouseClick(FmAbout->ECLink1, Qt::LeftButton);
        // Undone before the comparison: a failing QCOMPARE returns at once and would leave Qt with
        // a handler that no longer exists.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        // Exactly one URL: the click opens the link once, with the address taken from
        // contactAddress().
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl("mailto:" + contactAddress())});
        QVERIFY(FmAbout->isVisible());
        FmAbout->hide();
    }
};

TETRALINE_TEST(TstShell);
#include "tst_shell.moc"
