// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "session/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rewriting what was read must give a file that reads back to the same rewrite.
void verifyStableRewrite(const IniFile &ini)
{
    // The input is no yardstick, because serialize() normalises it: longLines() feeds lone line
    // feeds and gets CRLF back. So the first rewrite is compared with the second.
    const QByteArray once = ini.serialize();
    IniFile again;
    again.parse(once);
    QCOMPARE(again.sectionNames(), ini.sectionNames());
    QCOMPARE(again.serialize(), once);
}

// Visits every name and value, as the store and the fuzzer do.
qsizetype readEverything(const IniFile &ini)
{
    // The extra 1 per key makes a key with an empty value count too, so a total above 0 means at
    // least one key was visited.
    qsizetype total = 0;
    for (const QString &section : ini.sectionNames()) {
        for (const QString &key : ini.keyNames(section))
            total += ini.value(section, key).size() + 1;
    }
    return total;
}

} // namespace

// Feeds IniFile cut-off, random and oversized input. The first two tests have no full expected
// text, so they read back whatever the parser kept and check that its rewrite is stable. The
// others build well-formed bulk text whose values are known in advance and check lookups, section
// order and sizes exactly.
class TstIniFileBadInput : public QObject
{
    Q_OBJECT
private slots:
    void truncatedAnywhere()
    {
        // Cuts in this text also land inside the byte order mark, between \r and \n, and between
        // the two bytes of an accented letter.
        const QByteArray full = "\xEF\xBB\xBF;head\r\n[TApplication.FmMain]\r\n"
                                "Serial_A_Device=COM3\r\nMem_A_Send_Strings_FontStyle=[]\r\n\r\n"
                                "[TApplication.FmMain.Mem_A_Send_Strings_Lines]\r\n"
                                "Count=2\r\nItem0=\"quoted\"\r\nItem1=\xC3\xA9t\xC3\xA9\r\n";
        for (qsizetype cut = 0; cut <= full.size(); ++cut) {
            IniFile ini;
            ini.parse(QByteArrayView(full).first(cut));
            readEverything(ini);
            verifyStableRewrite(ini);
            // A line that is whole before the cut reads in full.
            if (cut >= full.indexOf("\r\nMem_A"))
                QCOMPARE(ini.value(u"TApplication.FmMain", u"Serial_A_Device"), u"COM3"_qs);
            // The last two bytes are the final \r\n, so a last line without its line end must
            // still yield its full value.
            if (cut >= full.size() - 2)
                QCOMPARE(ini.value(u"TApplication.FmMain.Mem_A_Send_Strings_Lines", u"Item1"),
                         u"\u00E9t\u00E9"_qs);
            // A failed QCOMPARE in verifyStableRewrite() returns from that helper alone, so the
            // loop has to ask for the failure itself before the next cut.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(u"cut at byte "_qs + QString::number(cut)));
        }
    }

    void binaryNoise()
    {
        // Biased towards the characters that carry meaning, so lines take every shape.
        const QByteArray meaningful = "[]=;\"'\r\n \t";
        // The fixed seed gives the same noise in each run, so a failure can be repeated.
        QRandomGenerator random(20240611);
        QByteArray noise(4 << 20, Qt::Uninitialized);
        for (char &c : noise) {
            // Bits 8 and 9 are both clear for about one number in four, and then one of the ten
            // characters is taken: 0x005 gives index 5, the single quote. Otherwise the low byte
            // is used: 0x141 gives 'A'.
            const quint32 r = random.generate();
            c = (r & 0x300) == 0 ? meaningful[int(r % quint32(meaningful.size()))] : char(r);
        }
        IniFile ini;
        ini.parse(noise);
        // Without this check and the next, a parser that dropped everything would pass, since an
        // empty rewrite is stable as well.
        QVERIFY(!ini.sectionNames().isEmpty());
        QVERIFY(readEverything(ini) > 0);
        verifyStableRewrite(ini);
    }

    // Lookups must be hashed: a linear search per line makes these take minutes.
    void manySectionsAndKeys()
    {
        constexpr int sections = 100000;
        QByteArray text;
        for (int i = 0; i < sections; ++i)
            text += "[Section" + QByteArray::number(i) + "]\nKey=" + QByteArray::number(i) + '\n';
        text += "[Big]\n";
        for (int i = 0; i < sections; ++i)
            text += "Key" + QByteArray::number(i) + '=' + QByteArray::number(i) + '\n';
        // Repeats Key0 in two spellings with the values 0, -1, -2 and so on. The 0 expected for
        // KEY0 below shows that the first entry wins, and the key count shows that repeats add no
        // names.
        for (int i = 0; i < sections; ++i)
            text += (i % 2 ? "KEY0=" : "key0=") + QByteArray::number(-i) + '\n';

        IniFile ini;
        ini.parse(text);
        const QStringList names = ini.sectionNames();
        QCOMPARE(names.size(), sections + 1);
        QCOMPARE(names.first(), u"Section0"_qs);
        QCOMPARE(names.last(), u"Big"_qs);
        for (int i = 0; i < sections; ++i) {
            const QString number = QString::number(i);
            QCOMPARE(ini.value(u"SECTION"_qs + number, u"key"), number);
            QCOMPARE(ini.value(u"big", u"KEY"_qs + number), number);
        }
        QCOMPARE(ini.keyNames(u"Big").size(), sections);

        for (int i = 0; i < sections; i += 2)
            ini.eraseSection(u"Section"_qs + QString::number(i));
        QCOMPARE(ini.sectionNames().size(), sections / 2 + 1);
        QCOMPARE(ini.value(u"Section99999", u"Key"), u"99999"_qs);
        // Section0 was erased in the loop above, so setValue() creates it anew, and it lands at
        // the end, behind Big.
        QVERIFY(ini.setValue(u"Section0", u"Key", u"new"));
        QCOMPARE(ini.sectionNames().last(), u"Section0"_qs);
    }

    void longLines()
    {
        const QByteArray mega(1 << 20, 'x');
        const QByteArray text = "[" + mega + "]\n" + mega + "=" + mega + "\n;" + mega + "\n" +
                                mega + "\n[S]\nk=\"" + mega + "\"\n";
        IniFile ini;
        ini.parse(text);
        const QString name = QString::fromLatin1(mega);
        QCOMPARE(ini.sectionNames(), (QStringList{name, u"S"_qs}));
        QCOMPARE(ini.value(name, name), name);
        QCOMPARE(ini.value(u"S", u"k"), name);
        // value() drops the quotes, yet the rewrite still has them, along with the comment and the
        // line without an equals sign.
        QCOMPARE(ini.serialize(), "[" + mega + "]\r\n" + mega + "=" + mega + "\r\n;" + mega +
                                      "\r\n" + mega + "\r\n\r\n[S]\r\nk=\"" + mega + "\"\r\n");
    }

    // Far larger than any session file the program writes.
    void hugeFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"session.ini"_qs);
        constexpr int sections = 1000;
        constexpr int keys = 1000;
        {
            // The enclosing block closes the file before its size is taken; until then bytes may
            // still sit in the write buffer.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray filler(100, 'v');
            for (int s = 0; s < sections; ++s) {
                QByteArray block = "[TApplication.FmMain.S" + QByteArray::number(s) + "_Lines]\r\n";
                for (int k = 0; k < keys; ++k)
                    block += "Item" + QByteArray::number(k) + '=' + filler + "\r\n";
                block += "\r\n";
                QCOMPARE(file.write(block), block.size());
            }
        }
        const qint64 size = QFileInfo(path).size();
        // The shortest line, such as that of Item0, has 4 + 1 + 1 + 100 + 2 = 108 bytes, so a
        // million lines come to at least 108,000,000.
        QVERIFY(size > 90'000'000);

        IniFile ini;
        QCOMPARE(ini.load(path), IniFile::LoadResult::Loaded);
        QCOMPARE(ini.sectionNames().size(), sections);
        QCOMPARE(ini.value(u"tapplication.fmmain.s999_lines", u"ITEM999"), QString(100, u'v'));
        QVERIFY(ini.setValue(u"TApplication.FmMain.S0_Lines", u"Item0", u"changed"));
        QVERIFY(ini.save(path));
        // Less the empty line after the last section and the 93 characters of the change.
        QCOMPARE(QFileInfo(path).size(), size - 2 - 93);
        QCOMPARE(ini.load(path), IniFile::LoadResult::Loaded);
        QCOMPARE(ini.value(u"TApplication.FmMain.S0_Lines", u"Item0"), u"changed"_qs);
    }
};

TETRALINE_TEST(TstIniFileBadInput);
#include "tst_inifile_badinput.moc"
