// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "session/sessionfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

namespace {

// Sets an environment variable for one scope and puts back what was there.
class ScopedEnv
{
public:
    // The old state is read in the initialiser list, before the body changes anything. A null
    // value means that the variable is to be absent for the scope, which differs from setting it
    // to an empty string.
    ScopedEnv(const char *name, const QByteArray *value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Removes the variable if it was absent before; putting back the empty m_old would leave it
    // set but empty.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly after someone else had set it.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    // The pointer is kept, not the text, so the name must outlive the object. String literals do.
    const char *m_name;
    // Needed beside m_old because qgetenv() returns an empty array both for an absent and for an
    // empty variable.
    bool m_had;
    QByteArray m_old;
};

} // namespace

// Checks where the session file goes. The choice is tested through functions that take the program
// path, the writable flag and the config folder as arguments, so paths of another platform can be
// tried without such files existing. The environment and the running program come in through the
// last two tests.
class TstSessionFile : public QObject
{
    Q_OBJECT
private slots:
    // The part after the last dot of the file name is replaced by "ini"; without a dot, ".ini" is
    // added.
    void beside_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("session");
        QTest::newRow("windows program") << "C:/Tools/program.exe"
                                         << "C:/Tools/program.ini";
        QTest::newRow("no extension") << "/opt/tetraline/tetraline"
                                      << "/opt/tetraline/tetraline.ini";
        QTest::newRow("last dot only") << "/opt/t/tetra.line.bin"
                                       << "/opt/t/tetra.line.ini";
        // The dot must be looked for after the last slash. Searching the whole path would give
        // "/opt/v1.ini".
        QTest::newRow("dot in the folder only") << "/opt/v1.2/tetraline"
                                                << "/opt/v1.2/tetraline.ini";
        // The empty extension is replaced too, so no second dot appears.
        QTest::newRow("trailing dot") << "/opt/t/tetraline."
                                      << "/opt/t/tetraline.ini";
        // A leading dot counts like any other: the whole name is taken as the extension and
        // nothing is left in front of ".ini".
        QTest::newRow("name that is an extension") << "/opt/t/.tetraline"
                                                   << "/opt/t/.ini";
    }
    void beside()
    {
        QFETCH(QString, program);
        QFETCH(QString, session);
        QCOMPARE(sessionFileBeside(program), session);
        // With a writable folder the config folder passed in plays no part.
        QCOMPARE(sessionFileFor(program, true, "/home/u/.config"), session);
    }

    // A program in a folder it cannot write keeps its session with the user instead.
    void unwritableFolder()
    {
        QCOMPARE(sessionFileFor("/usr/bin/tetraline", false, "/home/u/.config"),
                 u"/home/u/.config/tetraline/tetraline.ini"_qs);
        // The slash at the end of "/cfg/" is not doubled. The subfolder stays "tetraline" even for
        // a program named tetra.exe; the file name alone follows the program.
        QCOMPARE(sessionFileFor("/usr/bin/tetra.exe", false, "/cfg/"),
                 u"/cfg/tetraline/tetra.ini"_qs);
    }

    // Each block sets the variable for itself and restores it at its end, so the cases do not
    // depend on their order or on the environment of the run.
    void configHome()
    {
        const QString home = QDir::home().filePath(".config");
        {
            const QByteArray xdg = "/tmp/xdg-config";
            ScopedEnv env("XDG_CONFIG_HOME", &xdg);
            QCOMPARE(userConfigHome(), u"/tmp/xdg-config"_qs);
        }
        {
            ScopedEnv env("XDG_CONFIG_HOME", nullptr);
            QCOMPARE(userConfigHome(), home);
        }
        {
            // Relative values are to be ignored.
            const QByteArray relative = "config";
            ScopedEnv env("XDG_CONFIG_HOME", &relative);
            QCOMPARE(userConfigHome(), home);
        }
    }

    // The running program's own: this test's folder can be written.
    void runningProgram()
    {
        QCOMPARE(defaultSessionFile(), sessionFileBeside(QCoreApplication::applicationFilePath()));
        // Pins down the actual name as well, since the line above would also hold if both
        // functions were wrong in the same way.
        QVERIFY(defaultSessionFile().endsWith("/session_session_file.ini"));
    }
};

TETRALINE_TEST(TstSessionFile);
#include "tst_session_file.moc"
