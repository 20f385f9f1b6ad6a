// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "session/inifile.h"

#include <QStringDecoder>
#include <QTest>

namespace {

// Unlike QString::fromUtf8, keeps a leading byte order mark as text.
QString utf8(const char *text)
{
    // Rows that expect U+FEFF at the start of a key or value depend on this flag. Without it the
    // expected text would lose its first character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text));
}

// Starts from an empty IniFile on each call, so tests can parse the same text several times and
// change one result without touching the others.
IniFile parsed(QByteArrayView text)
{
    IniFile ini;
    ini.parse(text);
    return ini;
}

} // namespace

// Covers reading, the layout of written text, changes by setValue() and the erasing of sections.
// Lookups are tolerant, ignoring case and stripping blanks and quotes, while serialize() keeps the
// stored spelling. Many cases therefore check both the value found and the exact bytes written.
class TstIniFile : public QObject
{
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");

        // The file text stays raw bytes, so a row can hold invalid UTF-8, while names and values
        // are decoded. Rows that expect no key leave the value out, because reading() then expects
        // the fallback.
        auto row = [](const char *name, QByteArray text, const char *section, const char *key,
                      bool found, const char *value = "") {
            QTest::newRow(name) << text << utf8(section) << utf8(key) << found << utf8(value);
        };
        row("plain", "[S]\nk=v\n", "S", "k", true, "v");
        // Blanks and control codes go from both ends of the key and of the value. The blank
        // between "v" and "w" is inside the value and stays.
        row("blanks and control codes stripped", "[S]\n \t\x01k \t= \x1f v w \t\n", "S", "k", true,
            "v w");
        // The length of 10 is given because the text contains NULs, at which a plain literal would
        // be cut short.
        row("nul codes stripped", QByteArray("[S]\n\0k=v\0\n", 10), "S", "k", true, "v");
        row("first equals sign splits", "[S]\nk=a=b\n", "S", "k", true, "a=b");
        row("empty value", "[S]\nk=\n", "S", "k", true, "");
        row("double quotes removed", "[S]\nk=\"a b\"\n", "S", "k", true, "a b");
        row("single quotes removed", "[S]\nk='a b'\n", "S", "k", true, "a b");
        row("blanks inside quotes kept", "[S]\nk=\" a \"\n", "S", "k", true, " a ");
        row("two quotes give empty text", "[S]\nk=\"\"\n", "S", "k", true, "");
        // A single quote character is first and last at once, so removal has to ask for at least
        // two characters. Otherwise this value would be damaged.
        row("one quote character kept", "[S]\nk=\"\n", "S", "k", true, "\"");
        row("mismatched quotes kept", "[S]\nk=\"a'\n", "S", "k", true, "\"a'");
        row("opening quote only kept", "[S]\nk='abc\n", "S", "k", true, "'abc");
        // Removal happens once and not until no quotes are left: ""a"" becomes "a" with its inner
        // pair in place.
        row("one pair of quotes removed", "[S]\nk=\"\"a\"\"\n", "S", "k", true, "\"a\"");
        row("names without regard to case", "[Sec]\nKey=v\n", "sEC", "kEY", true, "v");
        // The names differ just in the case of U+00C4 and U+00D6, so comparing case for ASCII
        // letters alone would fail here.
        row("non-ASCII names without regard to case", "[\xC3\x84]\n\xC3\x96=v\n", "\xC3\xA4",
            "\xC3\xB6", true, "v");
        row("first of case variants read", "[S]\nKey=1\nKEY=2\n", "S", "key", true, "1");
        row("first of repeated keys read", "[S]\nk=1\nk=2\n", "S", "k", true, "1");
        // The second header differs in case and comes after another section, yet its keys are
        // found under the first name.
        row("repeated header continues section", "[S]\na=1\n[T]\nx=1\n[s]\nb=2\n", "S", "b", true,
            "2");
        row("repeated header keeps first key", "[S]\na=1\n[S]\na=2\n", "S", "a", true, "1");
        row("comment is no key", "[S]\n;k=v\n", "S", ";k", false);
        row("empty key is no key", "[S]\n=v\n", "S", "", false);
        row("blank key is no key", "[S]\n \t=v\n", "S", "", false);
        row("line without equals sign is no key", "[S]\nk\n", "S", "k", false);
        row("CR alone ends a line", "[S]\rk=v\rj=w", "S", "j", true, "w");
        row("CR LF ends a line", "[S]\r\nk=v\r\n", "S", "k", true, "v");
        row("last line without line end", "[S]\nk=v", "S", "k", true, "v");
        row("blanks around header", "  [S] \t\nk=v\n", "S", "k", true, "v");
        row("blanks inside header belong to name", "[ S ]\nk=v\n", " S ", "k", true, "v");
        row("blanks inside header not stripped", "[ S ]\nk=v\n", "S", "k", false);
        // Without the closing bracket this opens no section, so the key below it still belongs to
        // S.
        row("unclosed header is a line", "[S]\n[T\nk=v\n", "S", "k", true, "v");
        row("text after header is a line", "[S]\n[T] x\nk=v\n", "S", "k", true, "v");
        // A line that starts with a bracket but does not end with one is an ordinary key line,
        // brackets included.
        row("bracketed key", "[S]\n[k]=v\n", "S", "[k]", true, "v");
        // An empty name is a real section once its header stands in the file. Keys before any
        // header do not belong to it, as a later row shows.
        row("empty header name", "[]\nk=v\n", "", "k", true, "v");
        row("byte order mark not in name", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", true, "v");
        row("key before any header in no section", "k=v\n[S]\nj=w\n", "", "k", false);
        row("key before any header not in first section", "k=v\n[S]\nj=w\n", "S", "k", false);
        row("invalid UTF-8 read as replacement", "[S]\nk=\xFF\n", "S", "k", true, "\xEF\xBF\xBD");
        // Only a mark at the very start of the file is taken off. Inside a line it is part of the
        // key or value, and none of the marks may be dropped.
        row("byte order mark inside a line is text",
            "[S]\n\xEF\xBB\xBFk=\xEF\xBB\xBF\xEF\xBB\xBFv\n", "S", "\xEF\xBB\xBFk", true,
            "\xEF\xBB\xBF\xEF\xBB\xBFv");
        row("byte order mark makes another name", "[S]\n\xEF\xBB\xBFk=v\n", "S", "k", false);
        row("missing section", "[S]\nk=v\n", "T", "k", false);
    }
    void reading()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QString, value);

        const IniFile ini = parsed(text);
        QCOMPARE(ini.hasKey(section, key), found);
        // The fallback differs from every expected value, so a missing key cannot be mistaken for
        // one with an empty value such as "k=".
        const QString missing = QStringLiteral("<missing>");
        QCOMPARE(ini.value(section, key, missing), found ? value : missing);
    }

    void layout_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("written");

        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("blank lines only") << QByteArray(" \n\t\r\n\n") << QByteArray();
        // Blank lines of the source are dropped and the separators made anew, so three line ends
        // between sections shrink to one empty line. The last line gains the line end it lacked.
        QTest::newRow("lines stripped, CR LF, one empty line between sections")
            << QByteArray("[A]\n k = v \n\n\n[B]\nx=1")
            << QByteArray("[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n");
        QTest::newRow("comments stay where they stood")
            << QByteArray("[A]\n;c1\nk=v\n ; c2 \n[B]\n;c3\n")
            << QByteArray("[A]\r\n;c1\r\nk=v\r\n; c2\r\n\r\n[B]\r\n;c3\r\n");
        QTest::newRow("unrecognised lines stay where they stood")
            << QByteArray("[A]\njunk\nk=v\n[x\n=y\n")
            << QByteArray("[A]\r\njunk\r\nk=v\r\n[x\r\n=y\r\n");
        QTest::newRow("byte order mark kept")
            << QByteArray("\xEF\xBB\xBF[A]\nk=v") << QByteArray("\xEF\xBB\xBF[A]\r\nk=v\r\n");
        // The length of 13 carries the leading NUL along. The first line holds nothing but blanks
        // and is dropped, which leaves the mark at the start of the output.
        QTest::newRow("byte order mark behind blanks moves to the start")
            << QByteArray("\0 \n\xEF\xBB\xBF[A]\nk=v", 13)
            << QByteArray("\xEF\xBB\xBF[A]\r\nk=v\r\n");
        QTest::newRow("byte order mark alone")
            << QByteArray("\xEF\xBB\xBF") << QByteArray("\xEF\xBB\xBF");
        // The line "k=v" cannot be looked up, as it stands in no section, but it must survive a
        // save.
        QTest::newRow("lines before the first header on top")
            << QByteArray(";top\nk=v\n[A]\nx=1\n")
            << QByteArray(";top\r\nk=v\r\n\r\n[A]\r\nx=1\r\n");
        QTest::newRow("empty section kept")
            << QByteArray("[A]\n[B]\nk=v\n") << QByteArray("[A]\r\n\r\n[B]\r\nk=v\r\n");
        // The keys of [a] move up behind those of [A], and the spelling of the first header wins.
        QTest::newRow("repeated section joins the first")
            << QByteArray("[A]\na=1\n[B]\nb=1\n[a]\nc=1\n")
            << QByteArray("[A]\r\na=1\r\nc=1\r\n\r\n[B]\r\nb=1\r\n");
        // Lookups reach just the first variant, yet the second is written back too, so saving does
        // not delete what reading ignores.
        QTest::newRow("case variants of a key kept")
            << QByteArray("[A]\nk=1\nK=2\n") << QByteArray("[A]\r\nk=1\r\nK=2\r\n");
        // Reading gives a replacement character for such bytes. Writing must use the original
        // ones, or a mere load and save would alter the file.
        QTest::newRow("invalid UTF-8 kept byte for byte")
            << QByteArray("[\xC0]\nk=\xFF\xFE\n;\x80\n")
            << QByteArray("[\xC0]\r\nk=\xFF\xFE\r\n;\x80\r\n");
        QTest::newRow("quotes kept in the file")
            << QByteArray("[A]\nk=\"v\"\n") << QByteArray("[A]\r\nk=\"v\"\r\n");
    }
    void layout()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, written);

        const QByteArray once = parsed(text).serialize();
        QCOMPARE(once, written);
        // Writing must settle after one pass. If the second pass changed anything, a file would go
        // on changing with each load and save.
        QCOMPARE(parsed(once).serialize(), written);
    }

    void writing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("writes"); // section, key, value, section, key, ...
        QTest::addColumn<QByteArray>("written");

        // Each write takes three items in a row: section, key and value. Leaving one out shifts
        // the meaning of those after it.
        auto writes = [](std::initializer_list<const char *> items) {
            QStringList list;
            for (const char *item : items)
                list.append(QString::fromUtf8(item));
            return list;
        };
        QTest::newRow("first value creates the file")
            << QByteArray() << writes({"S", "k", "v"}) << QByteArray("[S]\r\nk=v\r\n");
        QTest::newRow("value replaced in place")
            << QByteArray("[S]\na=1\nb=2\nc=3\n") << writes({"S", "b", "X"})
            << QByteArray("[S]\r\na=1\r\nb=X\r\nc=3\r\n");
        // The lookup ignores case and stops at the first match, so "KEY=2" stays untouched and no
        // third key is added.
        QTest::newRow("first case variant replaced, its spelling kept")
            << QByteArray("[S]\nKey=1\nKEY=2\n") << writes({"s", "key", "X"})
            << QByteArray("[S]\r\nKey=X\r\nKEY=2\r\n");
        // The new key goes behind the comment that closes the section, and before the empty line
        // that separates it from [T].
        QTest::newRow("new key at the end of its section")
            << QByteArray("[S]\na=1\n;c\n[T]\nx=1\n") << writes({"S", "b", "2"})
            << QByteArray("[S]\r\na=1\r\n;c\r\nb=2\r\n\r\n[T]\r\nx=1\r\n");
        // Key "j" is written after [T] exists but joins [U], because a section keeps the place it
        // got when first created.
        QTest::newRow("sections in first-created order, keys in first-written order")
            << QByteArray("[S]\na=1\n") << writes({"U", "k", "1", "T", "k", "2", "U", "j", "3"})
            << QByteArray("[S]\r\na=1\r\n\r\n[U]\r\nk=1\r\nj=3\r\n\r\n[T]\r\nk=2\r\n");
        QTest::newRow("section spelling of the file kept")
            << QByteArray("[Sec]\n") << writes({"SEC", "k", "1"}) << QByteArray("[Sec]\r\nk=1\r\n");
        // The outer blanks reach the file unchanged. They are lost on reading, so such a value
        // does not come back the same.
        QTest::newRow("value written as given")
            << QByteArray() << writes({"S", "k", " a\tb "}) << QByteArray("[S]\r\nk= a\tb \r\n");
        // The key of the same name above the first header is no match, so a section is created for
        // the new value.
        QTest::newRow("lines before the first header left alone")
            << QByteArray("k=v\n") << writes({"S", "k", "x"})
            << QByteArray("k=v\r\n\r\n[S]\r\nk=x\r\n");
        QTest::newRow("byte order mark kept")
            << QByteArray("\xEF\xBB\xBF[S]\nk=1") << writes({"S", "k", "2"})
            << QByteArray("\xEF\xBB\xBF[S]\r\nk=2\r\n");
        QTest::newRow("non-ASCII text as UTF-8")
            << QByteArray() << writes({"\xC3\x84", "\xC3\xB6", "\xE2\x80\xA6"})
            << QByteArray("[\xC3\x84]\r\n\xC3\xB6=\xE2\x80\xA6\r\n");
    }
    void writing()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, writes);
        QFETCH(QByteArray, written);

        IniFile ini = parsed(text);
        // The bound on i + 2 keeps all three indexes inside the list, so an incomplete last group
        // would be skipped.
        for (qsizetype i = 0; i + 2 < writes.size(); i += 3)
            QVERIFY(ini.setValue(writes[i], writes[i + 1], writes[i + 2]));
        QCOMPARE(ini.serialize(), written);
    }

    // Whatever is accepted must read back as written, after the reader's own stripping.
    void writtenValueReadsBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("readBack");

        QTest::newRow("plain") << u"k"_qs << u"v"_qs << u"v"_qs;
        QTest::newRow("equals signs") << u"k"_qs << u"=a=b="_qs << u"=a=b="_qs;
        QTest::newRow("comment sign") << u"k"_qs << u";x"_qs << u";x"_qs;
        // Brackets and comment signs are harmless in a value, because the line starts with the
        // key: "k=[x]" is no header.
        QTest::newRow("brackets") << u"k"_qs << u"[x]"_qs << u"[x]"_qs;
        QTest::newRow("blank inside key") << u"a b"_qs << u"1"_qs << u"1"_qs;
        QTest::newRow("bracket inside key") << u"a[0]"_qs << u"1"_qs << u"1"_qs;
        QTest::newRow("outer blanks stripped on reading") << u"k"_qs << u" \tv \t"_qs << u"v"_qs;
        QTest::newRow("quotes removed on reading") << u"k"_qs << u"'v'"_qs << u"v"_qs;
        QTest::newRow("empty") << u"k"_qs << QString() << QString();
        // The key line follows the header, so its mark is not at the start of the file and is read
        // back as text.
        QTest::newRow("byte order mark characters")
            << u"\uFEFFk"_qs << u"\uFEFF\uFEFFv"_qs << u"\uFEFF\uFEFFv"_qs;
        QTest::newRow("non-ASCII")
            << u"Schl\u00FCssel"_qs << u"\u00E9\u2026\U0001F600"_qs << u"\u00E9\u2026\U0001F600"_qs;
    }
    void writtenValueReadsBack()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, readBack);

        IniFile ini;
        QVERIFY(ini.setValue(u"S", key, value));
        // Reads from the written text and not from the object that was filled, since the stored
        // value has not been through the reader's stripping.
        const IniFile again = parsed(ini.serialize());
        QVERIFY(again.hasKey(u"S", key));
        QCOMPARE(again.value(u"S", key), readBack);
        // The exact list of keys shows that the value did not spill over into a second key and
        // that the key kept its spelling.
        QCOMPARE(again.keyNames(u"S"), QStringList{key});
    }

    void refusedWrite_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        // Written out, this would become two lines, "k=a" and "b=c", and so add a key nobody asked
        // for.
        QTest::newRow("LF in value") << u"S"_qs << u"k"_qs << u"a\nb=c"_qs;
        QTest::newRow("CR in value") << u"S"_qs << u"k"_qs << u"a\r[T]"_qs;
        QTest::newRow("line break in key") << u"S"_qs << u"k\nj"_qs << u"v"_qs;
        QTest::newRow("line break in section") << u"S\r\n[T]"_qs << u"k"_qs << u"v"_qs;
        QTest::newRow("empty key") << u"S"_qs << QString() << u"v"_qs;
        QTest::newRow("blank key") << u"S"_qs << u" "_qs << u"v"_qs;
        // The line would be "a=b=v", which reads as key "a" with value "b=v".
        QTest::newRow("equals sign in key") << u"S"_qs << u"a=b"_qs << u"v"_qs;
        QTest::newRow("key reads as comment") << u"S"_qs << u";k"_qs << u"v"_qs;
        // Neither part looks like a header alone, but together they give "[k=v]", which does. The
        // check has to consider the whole line.
        QTest::newRow("key reads as header") << u"S"_qs << u"[k"_qs << u"v]"_qs;
        // The reader strips the blank, so the value would come back under "k" and not under the
        // name given.
        QTest::newRow("leading blank in key") << u"S"_qs << u" k"_qs << u"v"_qs;
        QTest::newRow("trailing control code in key") << u"S"_qs << u"k\t"_qs << u"v"_qs;
        // The section does not exist yet. A refusal has to come before it is created, or an empty
        // [New] would remain.
        QTest::newRow("refused in new section") << u"New"_qs << u"k"_qs << u"a\nb"_qs;
    }
    void refusedWrite()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);

        IniFile ini = parsed("[S]\nk=old\n");
        // Taken after parsing, because serialize() already changes the line ends. Comparing with
        // the source text would fail even without a write.
        const QByteArray before = ini.serialize();
        QVERIFY(!ini.setValue(section, key, value));
        QCOMPARE(ini.serialize(), before);
        QCOMPARE(ini.sectionNames(), QStringList{u"S"_qs});
        QCOMPARE(ini.value(u"S", u"k"), u"old"_qs);
    }

    void erasing()
    {
        // Names differ in case, and two merely begin with the same letters as "R.L", to tell a
        // child section from a longer name.
        const QByteArray text = "[R]\nk=1\n[R.L]\nCount=1\n[r.l.Sub]\nx=1\n[R.LX]\ny=1\n"
                                "[R.L_Lines]\nz=1\n[Other]\nw=1\n";
        IniFile tree = parsed(text);
        // Takes "R.L" and "r.l.Sub", where a dot follows the name. "R.LX" and "R.L_Lines" have no
        // dot there and stay.
        tree.eraseSectionTree(u"r.L");
        QCOMPARE(tree.sectionNames(),
                 (QStringList{u"R"_qs, u"R.LX"_qs, u"R.L_Lines"_qs, u"Other"_qs}));
        // Lookups must follow the sections that moved up.
        QCOMPARE(tree.value(u"Other", u"w"), u"1"_qs);
        QCOMPARE(tree.value(u"R.LX", u"y"), u"1"_qs);
        QVERIFY(!tree.hasSection(u"R.L.Sub"));
        // Writing to the erased name creates the section anew at the end. None of its former keys
        // may come back with it.
        QVERIFY(tree.setValue(u"R.L", u"Count", u"2"));
        QCOMPARE(tree.sectionNames().last(), u"R.L"_qs);
        QCOMPARE(tree.value(u"R.L", u"Count"), u"2"_qs);
        QVERIFY(!tree.hasKey(u"R.L", u"x"));

        IniFile exact = parsed(text);
        // Erasing by exact name also ignores case but leaves the child section, which can stand
        // without its parent.
        exact.eraseSection(u"R.l");
        QCOMPARE(exact.sectionNames(),
                 (QStringList{u"R"_qs, u"r.l.Sub"_qs, u"R.LX"_qs, u"R.L_Lines"_qs, u"Other"_qs}));
        QCOMPARE(exact.value(u"r.l.sub", u"x"), u"1"_qs);

        IniFile untouched = parsed(text);
        untouched.eraseSection(u"Missing");
        // Names that match nothing change nothing. A deeper name must not take the sections above
        // it along.
        untouched.eraseSectionTree(u"R.L.Sub.Deeper");
        QCOMPARE(untouched.serialize(), parsed(text).serialize());

        IniFile all = parsed(";top\n[A]\nk=1\n");
        all.eraseSection(u"A");
        // The lines above the first header stay, and the empty line that separated them from the
        // section goes with it.
        QCOMPARE(all.serialize(), QByteArray(";top\r\n"));
    }

    // The session store's layout: the root section, then one section per line list. A
    // second save erases and rewrites the lists, which keeps their order.
    void sessionLayout()
    {
        const QString root = u"TApplication.FmMain"_qs;
        const QString linesA = root + u".Mem_A_Send_Strings_Lines"_qs;
        const QString linesB = root + u".Mem_B_Send_Strings_Lines"_qs;
        // A failed QVERIFY in here returns from the lambda alone. The test is still marked as
        // failed, but the caller runs on.
        auto save = [&](IniFile &ini, const QString &baud, const QStringList &b) {
            QVERIFY(ini.setValue(root, u"ComBx_A_Baud_ItemIndex", baud));
            QVERIFY(ini.setValue(root, u"Mem_Term_A_Color", u"8388608"));
            QVERIFY(ini.setValue(root, u"FmMain_Width", u"655"));
            // Both lists are erased before either is written. If B stayed in place while A was
            // rewritten, A would be appended after B and the order would flip.
            for (const QString &section : {linesA, linesB})
                ini.eraseSectionTree(section);
            QVERIFY(ini.setValue(linesA, u"Count", u"1"));
            QVERIFY(ini.setValue(linesA, u"Item0", u"$GNGGA,010012.00*51"));
            // B has been erased by now, so leaving here means that an empty list has no section at
            // all, not one with a count of zero.
            if (b.isEmpty())
                return;
            QVERIFY(ini.setValue(linesB, u"Count", QString::number(b.size())));
            for (qsizetype i = 0; i < b.size(); ++i)
                QVERIFY(ini.setValue(linesB, u"Item"_qs + QString::number(i), b[i]));
        };

        IniFile first;
        save(first, u"12"_qs, {u"This is a line of text"_qs, u"and another line"_qs});
        const QByteArray expected = "[TApplication.FmMain]\r\n"
                                    "ComBx_A_Baud_ItemIndex=12\r\n"
                                    "Mem_Term_A_Color=8388608\r\n"
                                    "FmMain_Width=655\r\n"
                                    "\r\n"
                                    "[TApplication.FmMain.Mem_A_Send_Strings_Lines]\r\n"
                                    "Count=1\r\n"
                                    "Item0=$GNGGA,010012.00*51\r\n"
                                    "\r\n"
                                    "[TApplication.FmMain.Mem_B_Send_Strings_Lines]\r\n"
                                    "Count=2\r\n"
                                    "Item0=This is a line of text\r\n"
                                    "Item1=and another line\r\n";
        QCOMPARE(first.serialize(), expected);

        IniFile second = parsed(expected);
        // The stored list has two items and the new one has one. Without the erase, "Item1" would
        // remain from the longer list.
        save(second, u"3"_qs, {u"only"_qs});
        // The expected text is the first save with two replacements, so any other byte that
        // changes makes the comparison fail. The root section stays on top because its values are
        // replaced in place.
        QByteArray changed = expected;
        changed.replace("ItemIndex=12", "ItemIndex=3");
        changed.replace("Count=2\r\nItem0=This is a line of text\r\nItem1=and another line",
                        "Count=1\r\nItem0=only");
        QCOMPARE(second.serialize(), changed);

        IniFile emptied = parsed(expected);
        save(emptied, u"12"_qs, {});
        QCOMPARE(emptied.sectionNames(), (QStringList{root, linesA}));
    }
};

TETRALINE_TEST(TstIniFile);
#include "tst_inifile.moc"
