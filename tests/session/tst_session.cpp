// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/editbutton.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/timer.h"
#include "session/inifile.h"
#include "session/inipropstorage.h"
#include "session/propertystore.h"
#include "session/storedproperties.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using testutils::readFile;
using testutils::writeFile;

namespace {

// Stands both at the head of files the store writes and of the hand-made ones fed to it. It
// carries its own CRLF, so keys can be appended straight after it.
const QByteArray kRootHeader = "[TApplication.FmMain]\r\n";

// The stored values as a save would write them, without touching the file.
QByteArray snapshot()
{
    // Starts from an empty IniFile that is never loaded, so the result depends only on the
    // components' current values. That lets two snapshots be compared byte for byte whatever is on
    // disk.
    IniFile ini;
    saveProperties(resolveStoredProperties(FmMain, FmMain->SessionProperties()), ini,
                   u"TApplication.FmMain"_qs);
    return ini.serialize();
}

// Everything the store must never do while it restores.
void verifyNothingHandled()
{
    // A failing check returns from this helper only: the calling test is marked as failed but runs
    // on to its next line.
    QCOMPARE(FmMain->Mem_Messages->Lines(), QStringList{"Messages:"});
    for (const Connection &c : FmMain->connections()) {
        QVERIFY(!c.Serial->Active());
        QVERIFY(c.Switch->Checked());
        QVERIFY(!c.SendStrings->Checked());
        QVERIFY(!c.Timer->Enabled());
    }
}

} // namespace

// Each test works on a session file in a folder of its own. A scope holding an AppFixture is one
// run of the program: building it restores from m_path, and closing the window or leaving the
// scope saves. Tests that look at the written file or start a second run must therefore end the
// first scope, or close the window, before they read.
class TstSession : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so no test sees a session file left by
    // another. If the folder cannot be made, the failed check keeps the test itself from running.
    void init()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_path = m_temp->filePath("session.ini");
    }
    // Deletes the folder with its contents. Fixtures local to a test are gone by then, so their
    // last save still finds the folder in place.
    void cleanup() { m_temp.reset(); }

    // The excerpt of a session file after a run with Connection A on COM3 at 115200 baud,
    // "…" standing for lines left out; C's and D's send strings follow in the same form.
    void workedExample()
    {
        {
            AppFixture app({"COM1", "COM3"}, m_path);
            // As the handlers and the user leave it.
            child<TCheckBox>("ChkBx_A_Add_TimeStamp_to_SStrings")->setChecked(true);
            // Position and device name are stored under separate keys, so both are set. Position 1
            // in the list given to the fixture is COM3, which matches the device set on the next
            // line.
            con(ConnectionId::A).Port->setItemIndex(1);
            con(ConnectionId::A).Serial->setDevice("COM3");
            con(ConnectionId::A).Baud->setItemIndex(12);
            con(ConnectionId::A).Serial->setBaudRate(LazSerial::br115200);
            FmMain->PageControl1->setTabIndex(0);
            QVERIFY(FmMain->close());
        }
        // The literal has bare line feeds, while the file must have CRLF. The excerpt is therefore
        // taken apart into lines and given the file's endings before it is searched for.
        const QByteArray excerpt = R"([TApplication.FmMain]
ChkBx_A_Add_TimeStamp_to_SStrings_Checked=1
ChkBx_B_Add_TimeStamp_to_SStrings_Checked=0
…
ComBx_A_Baud_ItemIndex=12
ComBx_A_DataBits_ItemIndex=0
ComBx_A_Flow_ItemIndex=0
ComBx_A_Parity_ItemIndex=0
ComBx_A_Port_ItemIndex=1
ComBx_A_StopBits_ItemIndex=0
…
ECAccordion_Container_ItemIndex=0
…
FmMain_Height=535
…
Mem_A_Send_Strings_FontCharSet=0
Mem_A_Send_Strings_FontColor=0
Mem_A_Send_Strings_FontHeight=-13
Mem_A_Send_Strings_FontName=Courier New
Mem_A_Send_Strings_FontOrientation=0
Mem_A_Send_Strings_FontPitch=fpFixed
Mem_A_Send_Strings_FontQuality=fqDraft
Mem_A_Send_Strings_FontSize=10
Mem_A_Send_Strings_FontStyle=[]
…
Mem_Term_A_Color=8388608
…
Mem_Term_A_FontColor=65535
…
PageControl1_TabIndex=0
Panel1_Height=50
Panel10_Color=16744703
Panel2_Width=150
…
Serial_A_BaudRate=br115200
Serial_A_DataBits=db8bits
Serial_A_Device=COM3
Serial_A_FlowControl=fcNone
Serial_A_Parity=pNone
Serial_A_StopBits=sbOne
…
FmMain_Width=655
ChkBx_A_Add_TimeStamp_to_RStrings_Checked=0
…

[TApplication.FmMain.Mem_A_Send_Strings_Lines]
Count=1
Item0=$GNGGA,010012.00,0414.491552,N,00816.058234,E,2,19,0.6,43.208,M,0.0,M,5.0,0525*51

[TApplication.FmMain.Mem_B_Send_Strings_Lines]
Count=2
Item0=This is a line of text
Item1=and another line
)";
        const QByteArray file = readFile(m_path);
        QVERIFY(file.startsWith(kRootHeader));
        // A blank line is "\r\n\r\n" and holds neither of these pairs. Together with the equal
        // counts below, this shows that each line feed belongs to a CRLF and that no carriage
        // return was doubled.
        QVERIFY(!file.contains("\n\n") && !file.contains("\r\r"));
        QCOMPARE(file.count("\r\n"), file.count('\n'));

        // Each run of lines between "…" stands in the file as it is, whole lines, in order.
        QList<QByteArray> blocks{{}};
        // The excerpt ends with a line feed, so the split yields one last empty piece, which adds
        // a bare CRLF to the last block. That covers the blank line after B's send strings, and
        // the remainder then begins right at C's section header.
        for (const QByteArray &line : excerpt.split('\n')) {
            if (line == "…")
                blocks.append(QByteArray());
            else
                blocks.last() += line + "\r\n";
        }
        // Moves past each block that was found, so the blocks have to follow one another in the
        // file and cannot overlap.
        qsizetype from = 0;
        for (const QByteArray &block : blocks) {
            const qsizetype at = file.indexOf(block, from);
            // A block that is not found gives -1. As the start position is never below 0, this one
            // comparison catches it too.
            QVERIFY2(at >= from, block.constData());
            // Keeps a block from matching in the middle of a longer key: it must follow a line
            // feed or, at the very start of the file, be the section header. Its end needs no
            // check, since each block line closes with CRLF.
            QVERIFY2(at == 0 ? block.startsWith('[') : file[at - 1] == '\n', block.constData());
            from = at + block.size();
        }
        // Compared as a whole rather than searched for, so anything written after D's send strings
        // fails here as well.
        const QByteArray rest = file.mid(from);
        QCOMPARE(rest, QByteArray("[TApplication.FmMain.Mem_C_Send_Strings_Lines]\r\n"
                                  "Count=2\r\n"
                                  "Item0=This is a line of text\r\n"
                                  "Item1=and another line\r\n"
                                  "\r\n"
                                  "[TApplication.FmMain.Mem_D_Send_Strings_Lines]\r\n"
                                  "Count=2\r\n"
                                  "Item0=This is a line of text\r\n"
                                  "Item1=and another line\r\n"));

        // All 103 entries are written: 91 single values, 8 fonts of 9 keys, 4 line lists.
        IniFile ini;
        QCOMPARE(ini.load(m_path), IniFile::LoadResult::Loaded);
        // 91 + 72 = 163 keys. The four line lists do not count here because each has a section of
        // its own, which makes the five sections checked next.
        QCOMPARE(ini.keyNames(u"TApplication.FmMain").size(), 91 + 8 * 9);
        QCOMPARE(ini.sectionNames().size(), 1 + 4);
        QVERIFY(!ini.hasByteOrderMark());
        // Colours of the laid-out components come out as they are laid out.
        QCOMPARE(ini.value(u"TApplication.FmMain", u"Mem_A_Send_Strings_Color"), u"-2147483643"_qs);
        // The first and last key pin the order of writing, which is not alphabetical: a check box
        // key stands at both ends, with the Serial and Panel keys between them.
        QCOMPARE(ini.keyNames(u"TApplication.FmMain").first(),
                 u"ChkBx_A_Add_TimeStamp_to_SStrings_Checked"_qs);
        QCOMPARE(ini.keyNames(u"TApplication.FmMain").last(),
                 u"ChkBx_D_Echo_Send_Strings_Checked"_qs);
    }

    // Every entry of the window's list names a component and a property it stores.
    void everyEntryResolves()
    {
        // Needed although the variable is not used again: the entries are resolved against the
        // components of a live window.
        AppFixture app;
        const QStringList entries = FmMain->SessionProperties().split(';');
        QCOMPARE(entries.size(), 103);
        QStringList resolved;
        for (const StoredProperty &p :
             resolveStoredProperties(FmMain, FmMain->SessionProperties())) {
            // Entries read "Component.Property", except that the window's own properties are
            // listed bare. The prefix is cut off for those, so "FmMain.Width" is compared as
            // "Width".
            const QString entry = p.componentName + "." + QLatin1String(p.property.name());
            resolved << (p.component == FmMain ? entry.mid(QStringLiteral("FmMain.").size())
                                               : entry);
        }
        // Comparing whole lists also catches an entry that was dropped, doubled or moved, which a
        // count alone could miss.
        QCOMPARE(resolved, entries);
    }

    // Every stored kind survives a restart, and the restart itself changes nothing: the
    // file a second run writes is the one the first wrote.
    void roundTrip()
    {
        QByteArray first;
        {
            // Three ports are needed so that position 2, set below, exists. The second run must
            // get the same list, as a position means nothing without it.
            AppFixture app({"COM1", "COM3", "COM5"}, m_path);
            TFmMain *w = app.window();
            const Connection &c = con(ConnectionId::C);
            c.TimeStampSent->setChecked(true);
            c.RemoveCRLF->setChecked(true);
            c.TimeStampReceived->setChecked(true);
            c.EchoSent->setChecked(true);
            c.Port->setItemIndex(2);
            c.Baud->setItemIndex(17);
            c.DataBits->setItemIndex(3);
            c.Flow->setItemIndex(2);
            c.Parity->setItemIndex(4);
            c.StopBits->setItemIndex(1);
            // Deliberately not COM5, the port at the chosen position 2. A restore that took the
            // device from the selector, instead of from its own key, would be noticed in the
            // second run.
            c.Serial->setDevice("/dev/ttyUSB1");
            c.Serial->setBaudRate(LazSerial::br921600);
            c.Serial->setDataBits(LazSerial::db5bits);
            c.Serial->setFlowControl(LazSerial::fcHardware);
            c.Serial->setParity(LazSerial::pSpace);
            c.Serial->setStopBits(LazSerial::sbOneAndHalf);
            w->ECAccordion_Container->setItemIndex(-1);
            w->Ed_But_Drag_Drop_Colour->setColor(clFuchsia);
            c.BackgroundColour->setColor(clNavy);
            c.TextColour->setColor(clYellow);
            w->setHeight(600);
            w->setWidth(700);
            c.SendMemo->setColor(clDefault);
            // The font is changed in a local copy and takes effect only through setFont. The same
            // copy, with just the colour changed, then serves the terminal.
            TFont font = c.SendMemo->Font();
            font.Name = "Liberation Sans";
            font.setSize(14);
            font.Style = TFont::fsItalic | TFont::fsUnderline;
            font.Pitch = TFont::fpVariable;
            font.Quality = TFont::fqAntialiased;
            font.Color = clRed;
            font.CharSet = 1;
            font.Orientation = 450;
            c.SendMemo->setFont(font);
            // The empty line in the middle has to come back as a line of its own, not vanish or
            // end the list early.
            c.SendMemo->setLines({"first", "", "third"});
            c.Term->setColor(clWhite);
            font.Color = clBlack;
            c.Term->setFont(font);
            w->PageControl1->setTabIndex(2);
            w->Panel1->setHeight(90);
            w->Panel2->setWidth(180);
            c.TermPanel->setColor(clLime);
            QVERIFY(w->close());
            // The close has already saved, so the file can be read here, before the fixture is
            // torn down.
            first = readFile(m_path);
        }
        {
            AppFixture app({"COM1", "COM3", "COM5"}, m_path);
            TFmMain *w = app.window();
            const Connection &c = con(ConnectionId::C);
            QVERIFY(c.TimeStampSent->Checked() && c.RemoveCRLF->Checked());
            QVERIFY(c.TimeStampReceived->Checked() && c.EchoSent->Checked());
            // The same property on an untouched connection keeps its initial value, which shows
            // that C's settings did not land on A.
            QVERIFY(!con(ConnectionId::A).TimeStampSent->Checked());
            QCOMPARE(c.Port->ItemIndex(), 2);
            QCOMPARE(c.Port->currentText(), u"COM5"_qs);
            QCOMPARE((QList<int>{c.Baud->ItemIndex(), c.DataBits->ItemIndex(), c.Flow->ItemIndex(),
                                 c.Parity->ItemIndex(), c.StopBits->ItemIndex()}),
                     (QList<int>{17, 3, 2, 4, 1}));
            QCOMPARE(c.Serial->Device(), u"/dev/ttyUSB1"_qs);
            // The caption follows the restored device, not the port selected in the list.
            QCOMPARE(c.Accord->Caption(), u"Con C - /dev/ttyUSB1"_qs);
            QCOMPARE(c.Serial->BaudRate(), LazSerial::br921600);
            QCOMPARE(c.Serial->DataBits(), LazSerial::db5bits);
            QCOMPARE(c.Serial->FlowControl(), LazSerial::fcHardware);
            QCOMPARE(c.Serial->Parity(), LazSerial::pSpace);
            QCOMPARE(c.Serial->StopBits(), LazSerial::sbOneAndHalf);
            QCOMPARE(w->ECAccordion_Container->ItemIndex(), -1);
            QCOMPARE(w->Ed_But_Drag_Drop_Colour->Color(), clFuchsia);
            QCOMPARE(c.BackgroundColour->Color(), clNavy);
            QCOMPARE(c.TextColour->Color(), clYellow);
            QCOMPARE(w->Height(), 600);
            QCOMPARE(w->Width(), 700);
            QCOMPARE(c.SendMemo->Color(), clDefault);
            TFont font = c.SendMemo->Font();
            QCOMPARE(font.Name, u"Liberation Sans"_qs);
            QCOMPARE(font.size(), 14);
            QCOMPARE(font.Style, TFont::fsItalic | TFont::fsUnderline);
            QCOMPARE(font.Pitch, TFont::fpVariable);
            QCOMPARE(font.Quality, TFont::fqAntialiased);
            QCOMPARE(font.Color, clRed);
            QCOMPARE(font.CharSet, 1);
            QCOMPARE(font.Orientation, 450);
            QCOMPARE(c.SendMemo->Lines(), (QStringList{"first", "", "third"}));
            QCOMPARE(c.Term->Color(), clWhite);
            // Repeats the one change made before the font was given to the terminal, so that the
            // whole font can be compared at once.
            font.Color = clBlack;
            QCOMPARE(c.Term->Font(), font);
            QCOMPARE(w->PageControl1->TabIndex(), 2);
            QCOMPARE(w->Panel1->Height(), 90);
            QCOMPARE(w->Panel2->Width(), 180);
            QCOMPARE(c.TermPanel->Color(), clLime);
            verifyNothingHandled();
            QVERIFY(w->close());
        }
        // Byte for byte, so a value that shifts a little on each restart, or a key that changes
        // its place, fails even if the checks above pass.
        QCOMPARE(readFile(m_path), first);
    }

    // The second restore, after the create handler, is what gives the port selectors
    // their positions; everything else it sets to what the first one left.
    void secondRestore()
    {
        // Height and size contradict each other on purpose: elsewhere a height of -13 goes with
        // size 10. The check below shows which of the two wins.
        QVERIFY(writeFile(m_path, kRootHeader + "ComBx_B_Port_ItemIndex=1\r\n"
                                                "ComBx_B_Baud_ItemIndex=6\r\n"
                                                "Serial_B_Device=COM3\r\n"
                                                "Mem_Term_B_FontHeight=-13\r\n"
                                                "Mem_Term_B_FontSize=20\r\n"
                                                "FmMain_Width=720\r\n"));
        AppFixture app({"COM1", "COM3"}, m_path);
        const Connection &b = con(ConnectionId::B);
        QCOMPARE(b.Port->ItemIndex(), 1);
        QCOMPARE(b.Baud->ItemIndex(), 6);
        QCOMPARE(b.Accord->Caption(), u"Con B - COM3"_qs);
        // The size, which comes after the height, decides: 20 points at 96 pixels per inch are 20
        // * 96 / 72 = 26.67, rounded to 27 and negative like the stored -13.
        QCOMPARE(b.Term->Font().height(), -27);
        QCOMPARE(FmMain->Width(), 720);
        const QByteArray before = snapshot();
        // One more restore by hand, on top of those at start. Nothing was changed in between, so
        // it must leave each stored value as it was.
        FmMain->IniPropStorage1->Restore();
        QCOMPARE(snapshot(), before);
        verifyNothingHandled();
    }

    // The file read at start serves the second restore and the save; one that changed or
    // went away on disk meanwhile is read again, so the save neither loses what it now
    // holds nor brings back what it held.
    void fileChangedDuringTheRun_data()
    {
        QTest::addColumn<QByteArray>("during"); // empty: removed
        QTest::addColumn<QByteArray>("kept");
        // The new content lacks the window's section, so the save has to add that section while
        // keeping the foreign one.
        QTest::newRow("replaced") << QByteArray("[Another]\r\nc=d\r\n")
                                  << QByteArray("[Another]\r\nc=d\r\n");
        // With no file left to merge into, the window's values must still be written. The leading
        // CRLF makes the match begin at the start of a line.
        QTest::newRow("removed") << QByteArray() << QByteArray("\r\nFmMain_Width=");
    }
    void fileChangedDuringTheRun()
    {
        QFETCH(QByteArray, during);
        QFETCH(QByteArray, kept);
        QVERIFY(writeFile(m_path, kRootHeader + "FmMain_Width=700\r\n\r\n[Other]\r\na=b\r\n"));
        {
            AppFixture app({}, m_path);
            // Shows that the file was read before it is changed. The change has to fall between
            // start and close to reach the case under test.
            QCOMPARE(FmMain->Width(), 700);
            if (during.isEmpty())
                QVERIFY(QFile::remove(m_path));
            else
                QVERIFY(writeFile(m_path, during));
            QVERIFY(FmMain->close());
        }
        const QByteArray file = readFile(m_path);
        QVERIFY(file.contains(kept));
        // This section stood only in the file read at start; finding it would mean that the old
        // content was written back.
        QVERIFY(!file.contains("[Other]"));
    }

    // The stored position is a place in the list found at start, not a port name.
    void portSelectionBeyondList()
    {
        // With two ports the valid positions are 0 and 1, so A's 2 points past the end. D's 0 is
        // the valid counterpart.
        QVERIFY(writeFile(m_path, kRootHeader + "ComBx_A_Port_ItemIndex=2\r\n"
                                                "Serial_A_Device=COM7\r\n"
                                                "ComBx_D_Port_ItemIndex=0\r\n"));
        AppFixture app({"COM1", "COM3"}, m_path);
        const Connection &a = con(ConnectionId::A);
        // The selector ends up with nothing selected, and the unknown port is not added to its
        // list. The device keeps the stored name all the same, because it has its own key.
        QCOMPARE(a.Port->ItemIndex(), -1);
        QCOMPARE(a.Port->count(), 2);
        QCOMPARE(a.Serial->Device(), u"COM7"_qs);
        QCOMPARE(a.Accord->Caption(), u"Con A - COM7"_qs);
        QCOMPARE(con(ConnectionId::D).Port->ItemIndex(), 0);
        QCOMPARE(con(ConnectionId::D).Serial->Device(), u"COM1"_qs);
        verifyNothingHandled();
    }

    // An emptied list is not stored as a count of zero: its section is left out. The next start
    // finds nothing to restore, so B shows its two laid-out lines again, while C, cut down to one
    // line, keeps its change.
    void emptiedSendStrings()
    {
        {
            AppFixture app({}, m_path);
            con(ConnectionId::B).SendMemo->setLines({});
            con(ConnectionId::C).SendMemo->setLines({"changed"});
        }
        // The file is looked at directly, before the second run, because that run saves the
        // laid-out lines again when it ends.
        IniFile ini;
        QCOMPARE(ini.load(m_path), IniFile::LoadResult::Loaded);
        QVERIFY(!ini.hasSection(u"TApplication.FmMain.Mem_B_Send_Strings_Lines"));
        QCOMPARE(ini.value(u"TApplication.FmMain.Mem_C_Send_Strings_Lines", u"Item0"),
                 u"changed"_qs);
        AppFixture app({}, m_path);
        QCOMPARE(con(ConnectionId::B).SendMemo->Lines(),
                 (QStringList{"This is a line of text", "and another line"}));
        QCOMPARE(con(ConnectionId::C).SendMemo->Lines(), QStringList{"changed"});
    }

    // Lines are written as they are; it is the reading that strips them. Blanks and tabs at the
    // ends go, then one pair of equal quotes around the value: "quoted" loses its quotes, while a
    // value with unequal quotes, a lone quote character and quotes inside the text stay.
    void paddedAndQuotedSendStrings()
    {
        {
            AppFixture app({}, m_path);
            con(ConnectionId::A)
                .SendMemo->setLines({" \tAT+X\t ", "\"quoted\"", "'single'", "\"mixed'", "\"",
                                     "in \"the\" middle"});
        }
        QVERIFY(readFile(m_path).contains("\r\nItem0= \tAT+X\t \r\nItem1=\"quoted\"\r\n"));
        AppFixture app({}, m_path);
        QCOMPARE(con(ConnectionId::A).SendMemo->Lines(),
                 (QStringList{"AT+X", "quoted", "single", "\"mixed'", "\"", "in \"the\" middle"}));
    }

    // Keys, sections, comments and the byte order mark of a file the store did not write.
    void foreignFileKept()
    {
        // Section and key differ in case from the names the store uses, and the key has spaces
        // around its equals sign. Both must still be recognised, or the stored 5 would not reach
        // the selector.
        const QByteArray original = "\xEF\xBB\xBF; written by hand\r\n"
                                    "[tapplication.fmmain]\r\n"
                                    "comBx_a_baud_itemindex = 5\r\n"
                                    "; keep me\r\n"
                                    "Unknown_Key=stays\r\n"
                                    "\r\n"
                                    "[Other]\r\n"
                                    "a=b\r\n";
        QVERIFY(writeFile(m_path, original));
        {
            AppFixture app({}, m_path);
            QCOMPARE(con(ConnectionId::A).Baud->ItemIndex(), 5);
            con(ConnectionId::A).Baud->setItemIndex(7);
        }
        const QByteArray file = readFile(m_path);
        // The existing spelling of section and key is kept and only the value changes. The spaces
        // around the equals sign go, a blank line now parts the leading comment from the section,
        // and new keys are added after the last existing one.
        QVERIFY(file.startsWith("\xEF\xBB\xBF; written by hand\r\n\r\n"
                                "[tapplication.fmmain]\r\n"
                                "comBx_a_baud_itemindex=7\r\n"
                                "; keep me\r\n"
                                "Unknown_Key=stays\r\n"
                                "ChkBx_A_Add_TimeStamp_to_SStrings_Checked=0\r\n"));
        // The new line list sections go to the end of the file, behind the foreign section.
        QVERIFY(file.contains("\r\n\r\n[Other]\r\na=b\r\n\r\n[TApplication.FmMain.Mem_A_"));
        // A key in the store's own spelling would be a second entry for the same value.
        QCOMPARE(file.count("ComBx_A_Baud_ItemIndex"), 0);
    }

    // The list of entries governs both directions. Once it is empty, a restore leaves the width at
    // 800 although the file says 700, and a close writes no file at all.
    void emptyListWritesNothing()
    {
        QVERIFY(writeFile(m_path, kRootHeader + "FmMain_Width=700\r\n"));
        AppFixture app({}, m_path);
        FmMain->setSessionProperties({});
        FmMain->setWidth(800);
        FmMain->IniPropStorage1->Restore();
        QCOMPARE(FmMain->Width(), 800);
        // Removed first so that a write of any kind would show up as the file being there again.
        QVERIFY(QFile::remove(m_path));
        QVERIFY(FmMain->close());
        QVERIFY(!QFile::exists(m_path));
    }

    // A normal run saves exactly once: at the close, or else just before destruction.
    void saveTriggers()
    {
        {
            AppFixture app({}, m_path);
            QVERIFY(!QFile::exists(m_path));
            // Keeps the close from deleting the window, which then lives on after its save. The
            // file is removed below, so a second save at the end of the scope would bring it back
            // and be seen.
            FmMain->setAttribute(Qt::WA_DeleteOnClose, false);
            QVERIFY(FmMain->close());
            QVERIFY(QFile::exists(m_path));
            QVERIFY(QFile::remove(m_path));
        }
        QVERIFY(!QFile::exists(m_path));
        {
            // No close here: the end of the scope alone has to trigger the save.
            AppFixture app({}, m_path);
        }
        QVERIFY(QFile::exists(m_path));
        {
            AppFixture app({}, m_path);
            // Switching the storage off also stops the save at destruction. The width of 900 is
            // therefore lost, and the next run shows 655 from the file written before.
            FmMain->IniPropStorage1->setActive(false);
            FmMain->setWidth(900);
        }
        AppFixture app({}, m_path);
        QCOMPARE(FmMain->Width(), 655);
    }

    // The close still succeeds and the old file stays whole when writing fails.
    void failingSaveKeepsFile()
    {
        const QByteArray original = kRootHeader + "FmMain_Width=700\r\n";
        QVERIFY(writeFile(m_path, original));
        AppFixture app({}, m_path);
        QCOMPARE(FmMain->Width(), 700);
        FmMain->setWidth(800);

        // Root is not kept out of a folder by its permissions, but a file size limit
        // stops every write.
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error instead, so it has to be set before the limit is lowered.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = old;
        // Only the soft limit is lowered, since a process without privileges could not raise the
        // hard one again. 16 bytes do not even hold the 23 bytes of the section header line.
        tiny.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        // The result is kept and checked later: a failing check returns at once and would leave
        // the limit and the ignored signal in force for the tests that follow.
        const bool closed = FmMain->close();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);

        QVERIFY(closed);
        QCOMPARE(readFile(m_path), original);
        // Hidden files are listed too, so that a temporary file left behind by the failed save is
        // noticed.
        QCOMPARE(QDir(m_temp->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"session.ini"});
        verifyNothingHandled();
    }

    // A session file that is there but cannot be read is not written over at close.
    void unreadableFileKept()
    {
        // A FIFO exists under the file's name but has no content to load, and unlike missing read
        // permission this holds for root as well. A plain blocking open for reading would wait
        // here for a writer and hang the test.
        QVERIFY(mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0);
        {
            AppFixture app({}, m_path);
            QCOMPARE(FmMain->Width(), 655);
            FmMain->setWidth(800);
            QVERIFY(FmMain->close());
        }
        // The keyword is needed because stat names both the structure and the function called
        // below.
        struct stat st
        {};
        QCOMPARE(stat(QFile::encodeName(m_path).constData(), &st), 0);
        // A save that wrote a new file and renamed it over the path would have turned the FIFO
        // into a regular file.
        QVERIFY(S_ISFIFO(st.st_mode));
        QCOMPARE(QDir(m_temp->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"session.ini"});
    }

    // A name set after the start redirects both later steps: the restore takes 710 from the chosen
    // file, and the save at the end of the scope puts 720 there. The path given at start is never
    // created.
    void iniFileNameOverrides()
    {
        const QString chosen = m_temp->filePath("chosen.ini");
        QVERIFY(writeFile(chosen, kRootHeader + "FmMain_Width=710\r\n"));
        {
            AppFixture app({}, m_path);
            FmMain->IniPropStorage1->setIniFileName(chosen);
            QCOMPARE(FmMain->IniPropStorage1->fileName(), chosen);
            FmMain->IniPropStorage1->Restore();
            QCOMPARE(FmMain->Width(), 710);
            FmMain->setWidth(720);
        }
        QVERIFY(!QFile::exists(m_path));
        QVERIFY(readFile(chosen).contains("\r\nFmMain_Width=720\r\n"));
    }

private:
    // Owns the folder, and with it the session file; replaced for each test.
    std::unique_ptr<QTemporaryDir> m_temp;
    // Only a path: no file is there until a test or a save writes one.
    QString m_path;
};

TETRALINE_TEST(TstSession);
#include "tst_session.moc"
