// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/options.h"
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/testutils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks OptionsStore, which keeps chosen properties of named objects in a file beside the session
// file. Tool offers a flag, a 64-bit number, a string and a string list, and Tree hangs one Tool
// under a root and binds a store to it. The usual course is to register the properties, change
// them, call save() and build a second Tree on the same path, whose properties hold the stored
// values once keepAll() has run. Values equal to the defaults are expected to stay out of the
// file.
class Tool : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Flag MEMBER flag)
    Q_PROPERTY(qint64 Count MEMBER count)
    Q_PROPERTY(QString Name MEMBER name)
    Q_PROPERTY(QStringList Items MEMBER items)

public:
    bool flag = false;
    // onlyChangesAreKept() and badValuesLeaveDefaults() compare with this 64, so change them
    // together.
    qint64 count = 64;
    QString name = QStringLiteral("default");
    QStringList items = {QStringLiteral("x")};
};

// A root with one named tool, and a store for it over the file beside `session`.
struct Tree
{
    explicit Tree(const QString &session)
        : store(&root, session)
    {
        // The store knows the tool just by the root and this name, so both name and parent must be
        // set before keepAll().
        tool.setObjectName("Tool_A");
        tool.setParent(&root);
    }
    // Call this before changing the tool: stored values arrive here and could replace a change
    // made earlier.
    void keepAll()
    {
        for (const char *property : {"Flag", "Count", "Name", "Items"})
            store.add("Tool_A", property);
    }
    ~Tree() { tool.setParent(nullptr); }

    // Members are destroyed in reverse order: the store goes before the tool and root it works on,
    // and root goes last.
    QObject root;
    Tool tool;
    OptionsStore store;
};

} // namespace

class TstOptions : public QObject
{
    Q_OBJECT
private slots:
    void fileBesideTheSession()
    {
        QCOMPARE(optionsFileBeside("/opt/tl/tetraline.ini"), "/opt/tl/tetraline-options.ini");
        // The suffix goes before the last dot, so "my.session.ini" becomes
        // "my.session-options.ini" and the earlier dot stays.
        QCOMPARE(optionsFileBeside("/home/u/.config/tetraline/my.session.ini"),
                 "/home/u/.config/tetraline/my.session-options.ini");
        AppFixture app;
        QCOMPARE(optionsOf(FmMain)->fileName(), optionsFileBeside(app.sessionFile()));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QStringList>("items");
        // An empty list differs from the default {"x"}, so it must be stored as empty and not
        // taken for a missing value.
        QTest::newRow("none") << QStringList{};
        // One item with a comma in it must not come back as two.
        QTest::newRow("one") << QStringList{"a, b"};
        // An empty item, a line break, characters with a meaning in INI files and a non-ASCII
        // letter must all survive.
        QTest::newRow("several") << QStringList{"", "AT\r\n", "quote \" ; = [x]", "é"};
    }
    void roundTrip()
    {
        QFETCH(QStringList, items);
        QTemporaryDir dir;
        const QString session = dir.filePath("tetraline.ini");
        {
            Tree tree(session);
            tree.keepAll();
            tree.tool.flag = true;
            // 1 << 40 does not fit in 32 bits, so a store that narrowed the number would fail
            // here.
            tree.tool.count = qint64(1) << 40;
            tree.tool.name = "line\nbreak and blanks ";
            tree.tool.items = items;
            tree.store.save();
        }
        QVERIFY(!QFile::exists(session));
        QVERIFY(testutils::readFile(dir.filePath("tetraline-options.ini")).contains("[Tool_A]"));
        Tree again(session);
        again.keepAll();
        QCOMPARE(again.tool.flag, true);
        QCOMPARE(again.tool.count, qint64(1) << 40);
        QCOMPARE(again.tool.name, "line\nbreak and blanks ");
        QCOMPARE(again.tool.items, items);
    }

    // A tool left at its defaults leaves no file behind, and going back to a default drops
    // the key.
    void onlyChangesAreKept()
    {
        QTemporaryDir dir;
        const QString session = dir.filePath("s.ini");
        const QString options = dir.filePath("s-options.ini");
        {
            Tree tree(session);
            tree.keepAll();
            tree.store.save();
        }
        QVERIFY(!QFile::exists(options));
        {
            Tree tree(session);
            tree.keepAll();
            tree.tool.count = 5;
            tree.store.save();
        }
        QVERIFY(testutils::readFile(options).contains("Count=5"));
        {
            Tree tree(session);
            tree.keepAll();
            QCOMPARE(tree.tool.count, 5);
            // Back to the default after 5 was loaded: the store must compare with the tool's own
            // default, not with the loaded value.
            tree.tool.count = 64;
            tree.store.save();
        }
        QVERIFY(!testutils::readFile(options).contains("Count"));
    }

    void badValuesLeaveDefaults()
    {
        QTemporaryDir dir;
        const QString session = dir.filePath("s.ini");
        // "12abc" must be refused as a whole, not read as 12. The valid Name shows that bad
        // neighbours do not spoil a good entry, and Items is absent, so it keeps its default.
        QVERIFY(testutils::writeFile(dir.filePath("s-options.ini"),
                                     "[Tool_A]\nFlag=maybe\nCount=12abc\nName=kept\nNoSuch=1\n"
                                     "[Missing_Object]\nFlag=true\n"));
        Tree tree(session);
        tree.keepAll();
        // Names that match no object or property may be registered; neither add() nor the save()
        // below may fail on them.
        tree.store.add("Missing_Object", "Flag");
        tree.store.add("Tool_A", "NoSuch");
        QCOMPARE(tree.tool.flag, false);
        QCOMPARE(tree.tool.count, 64);
        QCOMPARE(tree.tool.name, "kept");
        QCOMPARE(tree.tool.items, QStringList{"x"});
        tree.store.save();
    }

    // Something at the options path that cannot be read as a file is never written over.
    void unreadableFileKept()
    {
        QTemporaryDir dir;
        const QString options = dir.filePath("s-options.ini");
        // Makes the options path itself a directory, and one with content, so that it can be
        // neither opened as a file nor removed as an empty directory.
        QVERIFY(QDir().mkpath(options + "/inside"));
        Tree tree(dir.filePath("s.ini"));
        tree.keepAll();
        // Differs from the default, so save() has something it would want to write.
        tree.tool.count = 7;
        tree.store.save();
        QVERIFY(QFileInfo(options).isDir());
        QCOMPARE(QDir(options).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"inside"});
    }
};

TETRALINE_TEST(TstOptions);
#include "tst_options.moc"
