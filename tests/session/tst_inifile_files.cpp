// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "session/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using testutils::readFile;
using testutils::writeFile;

// Checks IniFile against real files: what load() reports and leaves in the object, and what save()
// leaves on disk when it succeeds or fails. init() and cleanup() give each test its own folder, so
// a directory listing can prove that a save left no stray file. Tests that change permissions or
// process limits undo this before they check results.
class TstIniFileFiles : public QObject
{
    Q_OBJECT
private slots:
    // A fresh folder for every test function and row.
    void init()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_dir.setPath(m_temp->path());
    }
    // Destroying the QTemporaryDir deletes the folder with its contents. Qt calls this after a
    // failed test too.
    void cleanup() { m_temp.reset(); }

    void loadResult()
    {
        const QString path = m_dir.filePath(u"session.ini"_qs);
        IniFile ini;
        QCOMPARE(ini.load(path), IniFile::LoadResult::Missing);
        QVERIFY(ini.sectionNames().isEmpty());

        QVERIFY(writeFile(path, "\xEF\xBB\xBF[S]\r\nk=v\r\n"));
        QCOMPARE(ini.load(path), IniFile::LoadResult::Loaded);
        QCOMPARE(ini.value(u"S", u"k"), u"v"_qs);
        QVERIFY(ini.hasByteOrderMark());

        // Nothing of an earlier load may survive a load that finds no file.
        QCOMPARE(ini.load(m_dir.filePath(u"other.ini"_qs)), IniFile::LoadResult::Missing);
        QVERIFY(!ini.hasSection(u"S"));
        QVERIFY(!ini.hasByteOrderMark());
        QCOMPARE(ini.serialize(), QByteArray());

        // An empty file counts as Loaded, which tells it apart from a missing one although neither
        // yields a section.
        QVERIFY(writeFile(path, QByteArray()));
        QCOMPARE(ini.load(path), IniFile::LoadResult::Loaded);
        QVERIFY(ini.sectionNames().isEmpty());
    }

    void unreadableFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << u"folder"_qs;
        QTest::newRow("larger than a session file can be") << u"huge"_qs;
#ifdef Q_OS_UNIX
        // A plain blocking open of a pipe for reading waits until a writer appears, so this row
        // also shows that load() returns at all.
        QTest::newRow("pipe") << u"pipe"_qs;
        QTest::newRow("no read permission") << u"permission"_qs;
#endif
    }
    void unreadableFile()
    {
        QFETCH(QString, kind);
        const QString path = m_dir.filePath(u"session.ini"_qs);
        if (kind == u"folder") {
            QVERIFY(m_dir.mkdir(u"session.ini"_qs));
        }
        if (kind == u"huge") {
            // Sparse: it takes no room on disk.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte over the limit is the smallest size that has to be refused.
            QVERIFY(file.resize(IniFile::MaxSize + 1));
        }
#ifdef Q_OS_UNIX
        if (kind == u"pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (kind == u"permission") {
            if (::geteuid() == 0)
                QSKIP("root reads a file whatever its permissions");
            QVERIFY(writeFile(path, "[S]\nk=v\n"));
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
#endif
        // The object starts with a section and a byte order mark, so the empty text below proves
        // that a failed load discards both.
        IniFile ini = loadedWithContent();
        QCOMPARE(ini.load(path), IniFile::LoadResult::Unreadable);
        QCOMPARE(ini.serialize(), QByteArray());
    }

    void saveWritesTheSerializedText()
    {
        const QString path = m_dir.filePath(u"session.ini"_qs);
        IniFile ini;
        QVERIFY(ini.setValue(u"S", u"k", u"v"));
        QVERIFY(ini.save(path));
        QCOMPARE(readFile(path), QByteArray("[S]\r\nk=v\r\n"));

        QVERIFY(writeFile(path, "\xEF\xBB\xBF;kept\n[S]\nk=1\nj=2\n"));
        QCOMPARE(ini.load(path), IniFile::LoadResult::Loaded);
        // The names differ in letter case from the file's, yet the existing entry is changed: the
        // text below still says [S] and k, and k keeps its place before j.
        QVERIFY(ini.setValue(u"s", u"K", u"3"));
#ifdef Q_OS_UNIX
        // Written beside and renamed over, never rewritten in place.
        struct stat before
        {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        QVERIFY(ini.save(path));
        struct stat after
        {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        // The old and the new file exist side by side until the rename, so their inode numbers
        // must differ. Writing in place would keep the number.
        QVERIFY(before.st_ino != after.st_ino);
#else
        QVERIFY(ini.save(path));
#endif
        QCOMPARE(readFile(path), QByteArray("\xEF\xBB\xBF;kept\r\n\r\n[S]\r\nk=3\r\nj=2\r\n"));
        QCOMPARE(m_dir.entryList(QDir::Files), QStringList{u"session.ini"_qs});
    }

    // A save that cannot finish leaves whatever was there and no stray files.
    void failedSaveLeavesOldState()
    {
        // A folder that stands where the file should go cannot be replaced by a file, and the file
        // inside it shows that its contents are left alone.
        const QString blocked = m_dir.filePath(u"session.ini"_qs);
        QVERIFY(m_dir.mkdir(u"session.ini"_qs));
        QVERIFY(writeFile(blocked + u"/inside"_qs, "old"));
        const IniFile ini = loadedWithContent();
        QVERIFY(!ini.save(blocked));
        QCOMPARE(readFile(blocked + u"/inside"_qs), QByteArray("old"));
        QCOMPARE(m_dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{u"session.ini"_qs});

        QVERIFY(!ini.save(m_dir.filePath(u"no/such/folder/session.ini"_qs)));
        QVERIFY(!QFile::exists(m_dir.filePath(u"no"_qs)));

#ifdef Q_OS_UNIX
        if (::geteuid() == 0)
            return; // root writes into any folder
        const QString folder = m_dir.filePath(u"locked"_qs);
        QVERIFY(m_dir.mkdir(u"locked"_qs));
        const QString path = folder + u"/session.ini"_qs;
        QVERIFY(writeFile(path, "[Old]\r\n"));
        // Without write permission the folder takes no new entry, although the file already in it
        // can still be written. The save must fail rather than fall back to rewriting that file.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // The result is kept until the permissions are back. A check that failed here would return
        // at once and leave a folder that cleanup() cannot empty.
        const bool saved = ini.save(path);
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
        QVERIFY(!saved);
        QCOMPARE(readFile(path), QByteArray("[Old]\r\n"));
#endif
    }

#ifdef Q_OS_UNIX
    // A file size limit makes writes fail as a full disk does, also for root.
    void saveOnFullDisk_data()
    {
        QTest::addColumn<int>("valueSize");
        QTest::newRow("within the write buffer") << 100;
        QTest::newRow("beyond the write buffer") << 100000;
    }
    void saveOnFullDisk()
    {
        QFETCH(int, valueSize);
        const QString path = m_dir.filePath(u"session.ini"_qs);
        // These 12 bytes fit under the limit of 20 set below, while the new text needs at least
        // 109.
        const QByteArray old = "[S]\r\nk=old\r\n";
        QVERIFY(writeFile(path, old));
        IniFile ini;
        QCOMPARE(ini.load(path), IniFile::LoadResult::Loaded);
        QVERIFY(ini.setValue(u"S", u"k", QString(valueSize, u'x')));

        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit unlimited = limit;
        // Lowering the soft limit alone lets the process raise it again without special rights.
        limit.rlim_cur = 20;
        // By default this signal ends the process; when it is ignored, the write fails with an
        // error that save() can report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        // As with the locked folder, the limit is lifted before any check can return, or it would
        // stay in force for the tests that follow.
        const bool saved = ini.save(path);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        std::signal(SIGXFSZ, previous);

        QVERIFY(!saved);
        QCOMPARE(readFile(path), old);
        // Hidden entries are listed too, so a leftover with a leading dot would show.
        QCOMPARE(m_dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"session.ini"_qs});
        QVERIFY(ini.save(path));
        // The 9 bytes around the value are "[S]\r\n" with 5, "k=" with 2 and the final "\r\n" with
        // 2.
        QCOMPARE(readFile(path).size(), qsizetype(valueSize) + 9);
    }
#endif

private:
    static IniFile loadedWithContent()
    {
        IniFile ini;
        ini.parse("\xEF\xBB\xBF[Earlier]\nk=v\n");
        return ini;
    }

    std::unique_ptr<QTemporaryDir> m_temp;
    QDir m_dir;
};

TETRALINE_TEST(TstIniFileFiles);
#include "tst_inifile_files.moc"
