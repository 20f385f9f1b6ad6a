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
#include "session/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using testutils::writeFile;

// Reads one property by name from the live window, so a data row can name its target as text.
// "Mem_Term_A.Color" splits at the first dot into the component "Mem_Term_A" and the property
// "Color"; the prefix "FmMain." picks the window itself. A name with no component behind it gives
// an invalid QVariant instead of a crash.
QVariant propertyOf(const QString &entry)
{
    const qsizetype dot = entry.indexOf('.');
    QObject *c = entry.startsWith("FmMain.") ? FmMain : component(entry.left(dot));
    return c ? c->property(entry.mid(dot + 1).toLatin1().constData()) : QVariant();
}

// Checks that loading a session set nothing in motion: the message memo still holds just its
// heading and no port was opened. A check that fails here returns from this helper alone; the test
// is marked as failed, but the caller runs on.
void verifyNothingHandled()
{
    QCOMPARE(FmMain->Mem_Messages->Lines(), QStringList{"Messages:"});
    for (const Connection &c : FmMain->connections()) {
        QVERIFY(!c.Serial->Active());
        // Checked is the off position of this switch: clearing it is what opens the port.
        QVERIFY(c.Switch->Checked());
    }
}

} // namespace

// Session files that are damaged or hostile: each bad value is skipped, or set to 0
// where a whole number does not parse, and the value after it is still restored.
class TstSessionBadInput : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so no row sees a session file left by the row
    // before. The file itself does not exist until the test writes it.
    void init()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_path = m_temp->filePath("session.ini");
    }
    // Deletes the folder with the session file in it. The fixtures are locals of the tests, so the
    // window is gone by then and cannot save into a removed folder.
    void cleanup() { m_temp.reset(); }

    // Each row is a raw line of the file, the property it aims at and the value expected after
    // loading. Whole numbers that do not parse become 0, while values that are read but name
    // nothing known leave the property alone.
    void badValue_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("entry");
        // Invalid: the laid-out value stays.
        QTest::addColumn<QVariant>("value");
        // A default-made QVariant is invalid, which no expected value is. badValue() takes it as
        // the sign to compare with what a window without this session shows.
        const QVariant unchanged;
        QTest::newRow("tab index not a number")
            << QByteArray("PageControl1_TabIndex=first") << "PageControl1.TabIndex" << QVariant(0);
        // 5 parses well, so the rule of 0 does not apply; it names no page, and the page chosen in
        // the layout stays.
        QTest::newRow("tab index beyond the pages")
            << QByteArray("PageControl1_TabIndex=5") << "PageControl1.TabIndex" << unchanged;
        QTest::newRow("accordion page beyond the pages")
            << QByteArray("ECAccordion_Container_ItemIndex=4") << "ECAccordion_Container.ItemIndex"
            << unchanged;
        // 4294967308 is 2^32 + 12. Cut to 32 bits it would quietly select item 12; expected is 0,
        // as for text that is no number.
        QTest::newRow("selector beyond 32 bits") << QByteArray("ComBx_A_Baud_ItemIndex=4294967308")
                                                 << "ComBx_A_Baud.ItemIndex" << QVariant(0);
        QTest::newRow("colour not a number")
            << QByteArray("Mem_Term_A_Color=clNavy") << "Mem_Term_A.Color" << QVariant(0);
        // 23 digits do not fit in 64 bits either, so a wider integer type would not rescue this
        // value.
        QTest::newRow("colour far too big")
            << QByteArray("Panel5_Color=99999999999999999999999") << "Panel5.Color" << QVariant(0);
        // -2147483392 is -2^31 + 256, which is 0x80000100 as an unsigned number. It fits in 32
        // bits, so it must come back unchanged, with the top bit kept.
        QTest::newRow("odd system colour") << QByteArray("Panel5_Color=-2147483392")
                                           << "Panel5.Color" << QVariant(int(0x80000100u));
        // A word is not taken as true, whatever it means to a reader.
        QTest::newRow("check box, a word") << QByteArray("ChkBx_TermA_Remove_CRLF_Checked=yes")
                                           << "ChkBx_TermA_Remove_CRLF.Checked" << QVariant(false);
        QTest::newRow("unknown baud rate")
            << QByteArray("Serial_A_BaudRate=br999999") << "Serial_A.BaudRate" << unchanged;
        // Enumerations are stored by name, like db6bits in badValue(), so a bare number is an
        // unknown name and not an index.
        QTest::newRow("parity as a number")
            << QByteArray("Serial_A_Parity=2") << "Serial_A.Parity" << unchanged;
        // The bytes ff, fe and 80 are not valid UTF-8, so this also covers decoding. The last
        // escape ends at the "s", which is no hex digit.
        QTest::newRow("binary junk")
            << QByteArray("Serial_A_StopBits=\xff\xfe\x80sb") << "Serial_A.StopBits" << unchanged;
        // A string has no range to break: all 1048576 characters must arrive, neither cut nor
        // dropped.
        QTest::newRow("device of 1 MB") << "Serial_A_Device=" + QByteArray(1 << 20, 'd')
                                        << "Serial_A.Device" << QVariant(QString(1 << 20, 'd'));
    }
    // Builds two windows in turn: one without the damaged file to learn the laid-out value, then
    // one that loads it. The expected value is thus not written down twice, and a change of the
    // layout does not break the rows marked unchanged.
    void badValue()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, entry);
        QFETCH(QVariant, value);
        // Declared outside the block because the first window must be destroyed before the second
        // is built: FmMain names one window at a time.
        QVariant laidOut;
        {
            AppFixture app;
            laidOut = propertyOf(entry);
        }
        // Bad values ahead of the next entry in the list, and of the next key in the file.
        QVERIFY(writeFile(m_path, "[TApplication.FmMain]\r\n" + line +
                                      "\r\nPanel2_Width=222\r\nSerial_A_DataBits=db6bits\r\n"));
        // The file has to be complete before this line, as the session is restored while the
        // fixture is built.
        AppFixture app({}, m_path);
        if (value.isValid())
            QCOMPARE(propertyOf(entry), value);
        else
            QCOMPARE(propertyOf(entry), laidOut);
        // These two entries stand after the bad line in the file. Their values prove that reading
        // went on past it, for a plain number and for a name.
        QCOMPARE(FmMain->Panel2->Width(), 222);
        QCOMPARE(con(ConnectionId::A).Serial->DataBits(), LazSerial::db6bits);
        verifyNothingHandled();
    }

    // Sizes beyond any screen, fonts beyond any glyph: nothing breaks, and the window
    // still closes and saves.
    void hugeSizes()
    {
        // Both ends of the 32-bit range, so every value parses and has to be dealt with after
        // parsing. -2147483648 is the awkward one: it has no positive counterpart in 32 bits, so
        // code that negates a font height would overflow on it.
        QVERIFY(writeFile(m_path, "[TApplication.FmMain]\r\n"
                                  "FmMain_Height=2147483647\r\n"
                                  "FmMain_Width=-2147483648\r\n"
                                  "Panel1_Height=2147483647\r\n"
                                  "Panel2_Width=-2147483648\r\n"
                                  "Mem_Term_A_FontHeight=-2147483648\r\n"
                                  "Mem_Term_B_FontSize=2147483647\r\n"
                                  "Mem_Term_C_FontHeight=2147483647\r\n"
                                  "Mem_Term_C_FontSize=-2147483648\r\n"
                                  "Mem_A_Send_Strings_FontOrientation=2147483647\r\n"
                                  "Mem_A_Send_Strings_FontCharSet=-2147483648\r\n"));
        AppFixture app({}, m_path);
        // A window that is not shown paints nothing, so without this wait the repaint below would
        // not exercise the huge fonts.
        QVERIFY(QTest::qWaitForWindowExposed(FmMain));
        FmMain->repaint();
        // The negative width did not get through to the panel.
        QCOMPARE(FmMain->Panel2->Width(), 150);
        verifyNothingHandled();
        QVERIFY(FmMain->close());
        QVERIFY(QFile::exists(m_path));
    }

    // Four memos, four ways for Count and the items to disagree: a Count far above the items
    // present, a single item of 1 MB, a negative Count, and items out of order with the first one
    // absent.
    void hugeLineLists()
    {
        QByteArray file = "[TApplication.FmMain.Mem_A_Send_Strings_Lines]\r\n"
                          "Count=2147483647\r\nItem0=first\r\n\r\n"
                          "[TApplication.FmMain.Mem_B_Send_Strings_Lines]\r\n"
                          "Count=1\r\nItem0=" +
                          QByteArray(1 << 20, 'x') +
                          "\r\n\r\n"
                          "[TApplication.FmMain.Mem_C_Send_Strings_Lines]\r\n"
                          "Count=-1\r\nItem0=never\r\n\r\n"
                          "[TApplication.FmMain.Mem_D_Send_Strings_Lines]\r\n"
                          "Count=3\r\nItem2=third\r\nItem1=second\r\n";
        QVERIFY(writeFile(m_path, file));
        AppFixture app({}, m_path);
        // The memo ends after one empty line instead of being filled up to the Count of
        // 2147483647.
        QCOMPARE(con(ConnectionId::A).SendMemo->Lines(), (QStringList{"first", ""}));
        QCOMPARE(con(ConnectionId::B).SendMemo->Lines(), QStringList{QString(1 << 20, 'x')});
        // With Count=-1 the section is not applied: Item0 is ignored and the laid-out text stays.
        QCOMPARE(con(ConnectionId::C).SendMemo->Lines(),
                 (QStringList{"This is a line of text", "and another line"}));
        // Items are found by number, not by their place in the file, and the absent Item0 leaves
        // an empty line so that the others keep their positions.
        QCOMPARE(con(ConnectionId::D).SendMemo->Lines(), (QStringList{"", "second", "third"}));
        verifyNothingHandled();
    }

    // Sections by the thousand, none of them the store's, are read and kept.
    void manySections()
    {
        // One wanted section comes first and the other last, with 10000 others between them, so
        // both checks pass only if the whole file is read.
        QByteArray file = "[TApplication.FmMain]\r\nFmMain_Width=701\r\n";
        for (int i = 0; i < 10000; ++i)
            file +=
                "\r\n[Junk" + QByteArray::number(i) + "]\r\nk=" + QByteArray::number(i) + "\r\n";
        file += "\r\n[TApplication.FmMain.Mem_A_Send_Strings_Lines]\r\nCount=1\r\nItem0=late\r\n";
        QVERIFY(writeFile(m_path, file));
        {
            // The block ends the app before the file is loaded again, so that IniFile sees what
            // the app saved.
            AppFixture app({}, m_path);
            QCOMPARE(FmMain->Width(), 701);
            QCOMPARE(con(ConnectionId::A).SendMemo->Lines(), QStringList{"late"});
        }
        IniFile ini;
        QCOMPARE(ini.load(m_path), IniFile::LoadResult::Loaded);
        // The test wrote 1 + 10000 + 1 sections. The three more found here come from the save,
        // which shows that the file was rewritten and the foreign sections were carried over.
        QCOMPARE(ini.sectionNames().size(), 1 + 10000 + 4);
        QCOMPARE(ini.value(u"Junk9999", u"k"), u"9999"_qs);
    }

    // Junk bytes in front of a good section must not hide it.
    void garbageFile()
    {
        QByteArray junk;
        // A fixed formula instead of random bytes, so a failure can be repeated. It starts with 0
        // and 0xef (7919 & 0xff); the i / 13 part keeps the sequence from repeating every 256
        // bytes.
        for (int i = 0; i < 20000; ++i)
            junk += char((i * 7919 + i / 13) & 0xff);
        // The line break after the junk puts the section header at the start of a line of its own.
        QVERIFY(writeFile(m_path, junk + "\r\n[TApplication.FmMain]\r\nFmMain_Width=702\r\n"));
        AppFixture app({}, m_path);
        QCOMPARE(FmMain->Width(), 702);
        verifyNothingHandled();
    }

private:
    // Held by pointer because init() needs a new folder each time and a QTemporaryDir cannot be
    // pointed at another one.
    std::unique_ptr<QTemporaryDir> m_temp;
    // Names a file inside m_temp, so it is of use between init() and cleanup().
    QString m_path;
};

TETRALINE_TEST(TstSessionBadInput);
#include "tst_session_badinput.moc"
