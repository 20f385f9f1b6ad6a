// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/uabout.h"
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/textview/textview.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/timer.h"

#include <QTest>

namespace {

// Checks the state in which the main window comes up: captions, geometry, list contents, hints,
// defaults and scrollback limits. Each test slot builds its own AppFixture, so changes made in one
// slot do not carry into the next, and then reaches widgets through the window's members or by
// object name through child<T>(). Many names are put together from a prefix, a letter of kLetters
// and a suffix, so one loop covers four terminals. Slots with a matching _data slot run once for
// each row of its table. Widgets found by name are tied to these tests by strings alone, so a
// rename shows up when the tests run, not when they compile.
QStringList tabCaptions(TPageControl *pc)
{
    QStringList captions;
    for (int i = 0; i < pc->count(); ++i)
        captions << pc->tabText(i);
    return captions;
}

// The order matters: textsPerLetter() pairs kLetters[i] with entry i of its own lists.
const QStringList kLetters{"A", "B", "C", "D"};

} // namespace

// Qt Test runs the private slots one after another. A failed QCOMPARE or QVERIFY returns from its
// slot at once, so the checks after it are not reached for that row.
class TstMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void captionAndTabs()
    {
        AppFixture app;
        TFmMain *w = app.window();
        QCOMPARE(w->windowTitle(), QStringLiteral("Tetraline ::  0.0.2.25_64x"));
        QCOMPARE(w->size(), QSize(655, 535));
        // The fourth caption is "Term 4" here but "Term D" on PageControl2. Both are compared as
        // they stand, so making the two controls alike fails this test.
        QCOMPARE(tabCaptions(w->PageControl1),
                 (QStringList{"Term A", "Term B", "Term C", "Term 4", "Settings"}));
        // Tab indexes start at 0, so 4 is the fifth tab: the window opens on "Settings" here and
        // on "General" in PageControl2.
        QCOMPARE(w->PageControl1->TabIndex(), 4);
        QCOMPARE(tabCaptions(w->PageControl2),
                 (QStringList{"Term A", "Term B", "Term C", "Term D", "General"}));
        QCOMPARE(w->PageControl2->TabIndex(), 4);
        QCOMPARE(w->Mem_Messages->Lines(), QStringList{"Messages:"});
        // The about form is expected to exist before anyone asks for it, but hidden. The pointer
        // is tested first because the next checks go through it.
        QVERIFY(FmAbout);
        QVERIFY(!FmAbout->isVisible());
        QCOMPARE(FmAbout->windowTitle(), QStringLiteral("About:"));
    }

    void accordionPages()
    {
        AppFixture app;
        TECAccordion *acc = app.window()->ECAccordion_Container;
        QCOMPARE(acc->ItemIndex(), 0);
        for (const QString &l : kLetters) {
            auto *page = child<TAccordionItem>("Accord_" + l);
            QVERIFY(page);
            QCOMPARE(page->Caption(), "Con " + l + " - COM1");
            QCOMPARE(page->ImageIndex(), 2);
            QCOMPARE(page->Hint(), "Shift + " + l + " to open this item");
            auto *sw = child<TECSwitch>("ECS_" + l);
            // Checked is the off position: unchecking the switch is what opens the port. A checked
            // switch therefore belongs with the inactive serial object tested below.
            QVERIFY(sw->Checked());
            QCOMPARE(sw->Hint(), "Ctrl + " + l + " toggles switch");
            QCOMPARE(sw->size(), QSize(28, 64));
            QCOMPARE(child<TLazSerial>("Serial_" + l)->Active(), false);
            QCOMPARE(child<TLazSerial>("Serial_" + l)->Device(), QStringLiteral("COM1"));
            QCOMPARE(child<TTimer>("Timer_" + l)->Enabled(), false);
            // Agrees with the send interval that selectors() expects to be preselected, index 3,
            // which reads "1000".
            QCOMPARE(child<TTimer>("Timer_" + l)->Interval(), 1000);
        }
    }

    // A row gives a name suffix, the number of entries, the preselected index and the first and
    // last entry. Six rows over four letters make 24 boxes. Entries between the first and the last
    // are not compared, apart from the interval preselected for A.
    void selectors_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("baud") << "_Baud" << 18 << 0 << "br___110"
                              << "br921600";
        // This list runs downwards from 8 to 5 bits, so index 0 preselects 8 data bits. Sorting it
        // upwards would change the default.
        QTest::newRow("databits") << "_DataBits" << 4 << 0 << "db8bits"
                                  << "db5bits";
        QTest::newRow("parity") << "_Parity" << 5 << 0 << "pNone"
                                << "pSpace";
        QTest::newRow("stopbits") << "_StopBits" << 3 << 0 << "sbOne"
                                  << "sbTwo";
        QTest::newRow("flow") << "_Flow" << 3 << 0 << "fcNone"
                              << "fcHardware";
        // The one row that does not preselect its first entry: index 3 of the 8 entries.
        QTest::newRow("interval") << "_Send_Strings" << 8 << 3 << "100"
                                  << "5000";
    }
    void selectors()
    {
        QFETCH(QString, suffix);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QString, first);
        QFETCH(QString, last);
        AppFixture app;
        for (const QString &l : kLetters) {
            auto *box = child<TComboBox>("ComBx_" + l + suffix);
            QVERIFY(box);
            QCOMPARE(box->count(), count);
            QCOMPARE(box->ItemIndex(), index);
            QCOMPARE(box->itemText(0), first);
            // The count was compared above, so count - 1 is known to be the last valid index; for
            // baud that is 17.
            QCOMPARE(box->itemText(count - 1), last);
            QVERIFY(!box->isEditable());
            // True for one box of the 24, ComBx_A_Baud. The other three baud boxes and the rest of
            // A's boxes must have it off.
            QCOMPARE(box->AutoComplete(), suffix == "_Baud" && l == "A");
        }
        // These last two checks do not depend on the row, so they repeat for all six.
        QCOMPARE(child<TComboBox>("ComBx_A_Send_Strings")->currentText(), QStringLiteral("1000"));
        // Equal to the 18 baud entries, so the whole list can drop down without scrolling. Adding
        // a rate means raising this number along with the count in the baud row.
        QCOMPARE(child<TComboBox>("ComBx_C_Baud")->maxVisibleItems(), 18);
    }

    void portListsFromTheSource()
    {
        // The names are deliberately out of order and one holds a blank: the lists must show them
        // as the source gave them, neither sorted nor split.
        AppFixture app({"COM3", "COM1", "My Port"});
        for (const QString &l : kLetters) {
            auto *box = child<TComboBox>("ComBx_" + l + "_Port");
            QCOMPARE(box->Items(), (QStringList{"COM3", "COM1", "My Port"}));
            // Index -1 means no entry is selected, although COM1, the device that accordionPages()
            // expects by default, is in the list.
            QCOMPARE(box->ItemIndex(), -1);
        }
    }

    void noPorts()
    {
        // Without arguments the fixture offers no ports, so the result does not depend on the
        // serial ports of the machine running the test.
        AppFixture app;
        for (const QString &l : kLetters)
            QCOMPARE(child<TComboBox>("ComBx_" + l + "_Port")->count(), 0);
    }

    void optionBoxes_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hidden");
        // The one row that expects a disabled box. The fixture has just started and the ports are
        // still closed.
        QTest::newRow("send") << "ChkBx_"
                              << "_Send_Strings"
                              << "Send Strings (ms)" << false << false;
        // The letter goes between prefix and suffix, so "Term" has to be part of the prefix here:
        // for B this gives ChkBx_TermB_Remove_CRLF, whereas the cts row gives ChkBx_B_CTS.
        QTest::newRow("crlf") << "ChkBx_Term"
                              << "_Remove_CRLF"
                              << "Remove CRLF (or LFCR)" << true << false;
        QTest::newRow("ts send") << "ChkBx_"
                                 << "_Add_TimeStamp_to_SStrings"
                                 << "Add time stamp to send strings" << true << false;
        QTest::newRow("echo") << "ChkBx_"
                              << "_Echo_Send_Strings"
                              << "Echo send strings to local terminal" << true << false;
        QTest::newRow("ts recv") << "ChkBx_"
                                 << "_Add_TimeStamp_to_RStrings"
                                 << "Add time stamp to receive strings" << true << false;
        QTest::newRow("cts") << "ChkBx_"
                             << "_CTS"
                             << "CTS" << true << true;
        QTest::newRow("dsr") << "ChkBx_"
                             << "_DSR"
                             << "DSR" << true << true;
    }
    void optionBoxes()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(bool, hidden);
        AppFixture app;
        for (const QString &l : kLetters) {
            auto *box = child<TCheckBox>(prefix + l + suffix);
            QVERIFY(box);
            QCOMPARE(box->text(), caption);
            QCOMPARE(box->Checked(), false);
            QCOMPARE(box->isEnabled(), enabled);
            // isHidden() tells whether the widget itself was hidden. isVisible() would not do, as
            // it is also false for every child of a window that has not been shown.
            QCOMPARE(box->isHidden(), hidden);
        }
        auto *crlf = child<TCheckBox>("ChkBx_TermC_Remove_CRLF");
        // The \r\n is a real line break in the hint, while "#13, #10" is plain text. The
        // comparison is exact, so a bare \n would fail.
        QCOMPARE(crlf->Hint(), QStringLiteral("Remove carriage return line feed (#13, #10)\r\n"
                                              "characters if these are sent with the string."));
        QVERIFY(crlf->ShowHint());
    }

    void textsPerLetter()
    {
        AppFixture app;
        // This list and the three below are read with the same index as kLetters: i = 2 stands for
        // C, Panel9, Panel8 and GroupBox3. The numbers do not follow the letters, so keep the
        // positions in step.
        const QStringList termTabHints{"F1 to show this tab", "F2 to show this tab",
                                       "F3 to show this tab", "F4 to show this tab"};
        const QStringList docks{"Panel4", "Panel6", "Panel9", "Panel11"};
        const QStringList terms{"Panel5", "Panel7", "Panel8", "Panel10"};
        const QStringList groups{"GroupBox1", "GroupBox4", "GroupBox3", "GroupBox2"};
        // Starts below 0 so that a first group at y = 0 still counts as lower than its
        // predecessor.
        int top = -1;
        for (int i = 0; i < 4; ++i) {
            const QString l = kLetters[i];
            QCOMPARE(child<TTabSheet>("Term_" + l)->Hint(), termTabHints[i]);
            QCOMPARE(child<TPanel>(docks[i])->Caption(), QStringLiteral("Click to dock terminal"));
            QCOMPARE(child<TPanel>(terms[i])->Caption(), "Terminal " + l);
            QCOMPARE(child<TPanel>(terms[i])->Color(), 16744703);
            auto *group = child<TGroupBox>(groups[i]);
            QCOMPARE(group->title(), "Terminal " + l + " - Send Strings");
            // Stacked A, B, C, D from the top whatever their names.
            QVERIFY(group->y() > top);
            top = group->y();
            auto *term = child<TTextView>("Mem_Term_" + l);
            QCOMPARE(term->Color(), clNavy);
            QCOMPARE(term->Font().Color, clYellow);
            QCOMPARE(term->Font().Name, QStringLiteral("Courier New"));
            QCOMPARE(term->Font().height(), -13);
            // Terminals start empty, unlike the message log, which starts with its "Messages:"
            // line.
            QCOMPARE(term->lineCount(), 0);
        }
        // The two adjacent literals join into one string, so this is a list of one line. A comma
        // between them would make it two.
        QCOMPARE(child<TMemo>("Mem_A_Send_Strings")->Lines(),
                 QStringList{"$GNGGA,010012.00,0414.491552,N,00816.058234,E,2,19,0.6,43.208,M,"
                             "0.0,M,5.0,0525*51"});
        // A is left out because its default text differs and was compared above.
        for (const char *l : {"B", "C", "D"})
            QCOMPARE(child<TMemo>(QStringLiteral("Mem_%1_Send_Strings").arg(l))->Lines(),
                     (QStringList{"This is a line of text", "and another line"}));
    }

    // A sample of controls spread over the letters, not a full list. QRect takes x, y, width and
    // height, in that order.
    void laidOutPositions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("A port") << "ComBx_A_Port" << QRect(8, 7, 88, 23);
        // The letters are not laid out alike: this box sits at y = 5 where A's is at 7, and the
        // flow boxes of D and A differ by one pixel. A position cannot be copied from one letter
        // to another.
        QTest::newRow("B port") << "ComBx_B_Port" << QRect(8, 5, 88, 23);
        QTest::newRow("B baud") << "ComBx_B_Baud" << QRect(8, 34, 88, 23);
        QTest::newRow("B databits") << "ComBx_B_DataBits" << QRect(8, 64, 88, 23);
        QTest::newRow("B parity") << "ComBx_B_Parity" << QRect(8, 92, 88, 23);
        QTest::newRow("C stopbits") << "ComBx_C_StopBits" << QRect(8, 120, 88, 23);
        QTest::newRow("D flow") << "ComBx_D_Flow" << QRect(8, 149, 88, 23);
        QTest::newRow("A flow") << "ComBx_A_Flow" << QRect(8, 148, 88, 23);
        QTest::newRow("send box") << "ChkBx_C_Send_Strings" << QRect(8, 184, 112, 19);
        QTest::newRow("interval") << "ComBx_D_Send_Strings" << QRect(8, 208, 84, 23);
        QTest::newRow("switch") << "ECS_B" << QRect(104, 8, 28, 64);
        QTest::newRow("cts") << "ChkBx_A_CTS" << QRect(104, 103, 41, 19);
        QTest::newRow("bg colour") << "Ed_But_TermA_Colour" << QRect(8, 24, 55, 23);
        QTest::newRow("text colour") << "Ed_But_TermD_TextColour" << QRect(8, 72, 55, 23);
        QTest::newRow("crlf") << "ChkBx_TermB_Remove_CRLF" << QRect(96, 24, 145, 19);
        QTest::newRow("echo") << "ChkBx_C_Echo_Send_Strings" << QRect(96, 72, 201, 19);
        QTest::newRow("panel17") << "Panel17" << QRect(8, 512, 56, 23);
        QTest::newRow("button1") << "Button1" << QRect(120, 80, 75, 25);
    }
    void laidOutPositions()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        AppFixture app;
        auto *w = child<QWidget>(name);
        QVERIFY(w);
        // geometry() is relative to the parent widget, which is why controls on different pages
        // share x = 8.
        QCOMPARE(w->geometry(), geometry);
    }

    void regions()
    {
        AppFixture app;
        TFmMain *w = app.window();
        w->show();
        // Sizes that depend on the layout are settled once the window is shown, so they are read
        // after it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->Panel2->width(), 150);
        QCOMPARE(w->Panel2->x(), 0);
        // Panel2's 150 plus 5 more gives 155, and 155 + 500 is 655, the full window width tested
        // in captionAndTabs().
        QCOMPARE(w->Panel3->x(), 155);
        QCOMPARE(w->Panel3->width(), 500);
        QCOMPARE(w->Panel1->height(), 50);
        // Panel1's lower edge must meet the bottom of Panel3, whatever height Panel3 has.
        QCOMPARE(w->Panel1->y() + 50, w->Panel3->height());
        // 535 is the window height; 55 is Panel1's 50 plus another 5, which leaves 480.
        QCOMPARE(w->PageControl1->height(), 535 - 55);
        QCOMPARE(w->ECAccordion_Container->height(), 352);
        QVERIFY(w->Panel12->isHidden());
        QCOMPARE(w->Panel12->Caption(), QStringLiteral("Panel12"));
    }

    void closingWithAllOffLogsNothing()
    {
        AppFixture app;
        TFmMain *w = app.window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The window must survive close(), because its switches are still read below.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(w->close());
        QCOMPARE(app.newLogLines(), QStringList{});
        for (const QString &l : kLetters)
            QVERIFY(child<TECSwitch>("ECS_" + l)->Checked());
    }

    // Each terminal keeps 64 MiB of scrollback, the message log 16 MiB; nothing dropped yet.
    void scrollbackBudgets()
    {
        AppFixture app;
        // 16 << 20 is 16777216 bytes. property() looks the name up at run time, and an unknown
        // name yields an invalid value that converts to 0, so the string must match the declared
        // property exactly.
        QCOMPARE(component("Mem_Messages")->property("ScrollbackBytes").toLongLong(), qint64(16)
                                                                                          << 20);
        for (const QString &l : kLetters) {
            QObject *term = component("Mem_Term_" + l);
            QCOMPARE(term->property("ScrollbackBytes").toLongLong(), qint64(64) << 20);
            QCOMPARE(term->property("DroppedLines").toLongLong(), 0);
        }
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included here, after
// the class is complete.
TETRALINE_TEST(TstMainWindow);
#include "tst_mainwindow.moc"
