// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"
#include "common/testutils.h"

#include <QDir>
#include <QProcess>
#include <QTest>

// Checks the command line on two levels. The parse tests call parseCommandLine() in this process
// and compare the resulting fields, while programRunsWithoutDisplay() starts the built program and
// looks at its exit code and its two output streams. Qt Test pairs each test with the function of
// the same name ending in _data and runs it once per row.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void sessionFileIsAbsolute();
    void programRunsWithoutDisplay_data();
    void programRunsWithoutDisplay();
};

using Strings = QStringList;

// `output` and `error` hold a part of the expected text, and an empty string means that nothing
// may be printed. Exit code 2 stands for a refused command line. The list for Qt counts only in
// rows that open the window.
void TestCommandLine::parse_data()
{
    QTest::addColumn<Strings>("arguments");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("session");
    QTest::addColumn<Strings>("qtArguments");

    const QString tryHelp = "Try 'tetraline --help' for more information.";
    QTest::newRow("nothing") << Strings{"tl"} << true << 0 << ""
                             << ""
                             << "" << Strings{"tl"};
    // The version is spelled out here, in the next row and in programRunsWithoutDisplay_data(), so
    // a new version number has to be entered in all three.
    QTest::newRow("version") << Strings{"tl", "--version"} << false << 0 << "tetraline 0.0.2.25\n"
                             << ""
                             << "" << Strings{};
    QTest::newRow("-v") << Strings{"tl", "-v"} << false << 0 << "tetraline 0.0.2.25\n"
                        << ""
                        << "" << Strings{};
    QTest::newRow("help") << Strings{"tl", "--help"} << false << 0
                          << "Usage: tetraline [options]\nTests up"
                          << ""
                          << "" << Strings{};
    // On its own, the empty session name would end with exit code 2, as the "session empty" row
    // shows. Asking for help must still succeed.
    QTest::newRow("help wins over a bad session")
        << Strings{"tl", "-h", "--session="} << false << 0 << "--session <FILE>"
        << ""
        << "" << Strings{};
    QTest::newRow("unknown option") << Strings{"tl", "--bogus"} << false << 2 << ""
                                    << "Unknown option 'bogus'."
                                    << "" << Strings{};
    // Looks for the hint and not for the option's name, so this row also covers the hint that
    // follows an error.
    QTest::newRow("unknown short option")
        << Strings{"tl", "-x"} << false << 2 << "" << tryHelp << "" << Strings{};
    QTest::newRow("stray argument") << Strings{"tl", "file.ini"} << false << 2 << ""
                                    << "Unexpected argument 'file.ini'."
                                    << "" << Strings{};
    QTest::newRow("session without a value") << Strings{"tl", "--session"} << false << 2 << ""
                                             << "Missing value after '--session'."
                                             << "" << Strings{};
    QTest::newRow("session empty") << Strings{"tl", "--session="} << false << 2 << ""
                                   << "--session needs a file name."
                                   << "" << Strings{};
    // The option and its value are both taken out, and Qt gets only the program name.
    QTest::newRow("session") << Strings{"tl", "--session", "/tmp/s.ini"} << true << 0 << ""
                             << ""
                             << "/tmp/s.ini" << Strings{"tl"};
    QTest::newRow("session with =") << Strings{"tl", "--session=/tmp/s.ini"} << true << 0 << ""
                                    << ""
                                    << "/tmp/s.ini" << Strings{"tl"};
    // Qt's own options reach QApplication; its "-session" is the desktop's, not ours.
    QTest::newRow("qt options") << Strings{"tl",        "-platform", "offscreen", "-style=fusion",
                                           "-reverse",  "-session",  "id7",       "--session",
                                           "/tmp/s.ini"}
                                << true << 0 << ""
                                << ""
                                << "/tmp/s.ini"
                                << Strings{"tl",       "-platform", "offscreen", "-style=fusion",
                                           "-reverse", "-session",  "id7"};
    // The parser has to know which of Qt's options take a value. Otherwise this one would be
    // passed on incomplete.
    QTest::newRow("qt option without its value") << Strings{"tl", "-platform"} << false << 2 << ""
                                                 << "Missing value after '-platform'."
                                                 << "" << Strings{};
    // Qt's options are accepted with one dash only. With two dashes the name is looked up among
    // the program's own options and refused.
    QTest::newRow("double-dash qt option is not passed on")
        << Strings{"tl", "--platform", "offscreen"} << false << 2 << ""
        << "Unknown option 'platform'."
        << "" << Strings{};
}

void TestCommandLine::parse()
{
    QFETCH(Strings, arguments);
    QFETCH(bool, runs);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(QString, session);
    QFETCH(Strings, qtArguments);

    const CommandLine command = parseCommandLine(arguments);
    QCOMPARE(command.action == CommandLine::Action::RunWindow, runs);
    QCOMPARE(command.exitCode, exitCode);
    // Every string contains the empty string, so an empty expectation needs a check of its own or
    // it would accept any output.
    if (output.isEmpty())
        QVERIFY(command.output.isEmpty());
    else
        QVERIFY2(command.output.contains(output), qPrintable(command.output));
    if (error.isEmpty()) {
        QVERIFY(command.error.isEmpty());
    } else {
        // Errors carry the program's name in front, as they are printed to a terminal among the
        // output of other programs.
        QVERIFY2(command.error.startsWith("tetraline: "), qPrintable(command.error));
        QVERIFY2(command.error.contains(error), qPrintable(command.error));
    }
    QCOMPARE(command.sessionFile, session);
    // A refused or finished command line never gets as far as Qt, so its argument list is left
    // unchecked.
    if (runs)
        QCOMPARE(command.qtArguments, qtArguments);
}

void TestCommandLine::sessionFileIsAbsolute()
{
    // A relative name is resolved against the current directory at the time of parsing, so a later
    // change of directory cannot make it point elsewhere.
    const CommandLine command = parseCommandLine({"tl", "--session", "sub/my.ini"});
    QCOMPARE(command.sessionFile, QDir::current().absoluteFilePath("sub/my.ini"));
}

// These rows need no window, so they must work on a machine without a display. Here `err` is the
// start of the error output, with the program's name and the line break.
void TestCommandLine::programRunsWithoutDisplay_data()
{
    QTest::addColumn<Strings>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("version") << Strings{"--version"} << 0 << "tetraline 0.0.2.25\n"
                             << "";
    QTest::newRow("help") << Strings{"--help"} << 0 << "--session <FILE>"
                          << "";
    QTest::newRow("unknown") << Strings{"--bogus"} << 2 << ""
                             << "tetraline: Unknown option 'bogus'.\n";
}

// The real program, with no display to connect to: a GUI start would fail here.
void TestCommandLine::programRunsWithoutDisplay()
{
    QFETCH(Strings, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The rest of the environment stays, as the program may need it to find its libraries.
    // QT_QPA_PLATFORM goes too, since a test run may set it to a platform that needs no display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    program.setProcessEnvironment(env);
    program.start(TETRALINE_BINARY, arguments);
    // Also false when the program could not be started at all, not just after 30 seconds.
    QVERIFY(program.waitForFinished(30000));
    // Comes before the exit code, which means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
    if (out.isEmpty())
        QVERIFY(stdOut.isEmpty());
    else
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
    // With no error expected, even a warning from a library on this stream fails the row.
    // Otherwise only the start is compared, which leaves room for the hint after the message.
    if (err.isEmpty())
        QVERIFY2(stdErr.isEmpty(), qPrintable(stdErr));
    else
        QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
}

TETRALINE_TEST(TestCommandLine);
#include "tst_commandline.moc"
