// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linetestcli.h"
#include "common/ptypair.h"
#include "common/ptyrelay.h"
#include "common/testutils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// Checks the command-line line test at two levels: parseLineTestCommand() called directly, which
// returns a variant of either a command or an error text, and the built program run as a child
// process on pty paths. runProgram() collects the exit code and both output streams in a Run. The
// code stays -1 if the program does not start, hangs or crashes, so it cannot match an expected
// status: 0 for a passed test, 1 for one that found loss, 2 for bad arguments or a device that
// does not open. The relays live in the test process and depend on its event loop while the child
// runs.
struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;

    // Parses only the last line of the output. Empty output still splits into one empty element,
    // so constLast() has something to return, and the result is an empty object whose lookups fail
    // the comparisons.
    QJsonObject lastJson() const
    {
        const QList<QByteArray> lines = out.trimmed().split('\n');
        return QJsonDocument::fromJson(lines.constLast()).object();
    }
};

// Runs the built program without a display, with our event loop turning (for the relays)
// until it ends.
Run runProgram(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed from a copy of the environment, so the child gets no display or platform setting
    // even when the test run itself has one.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TETRALINE_BINARY), arguments);
    Run run;
    if (!process.waitForStarted(10000))
        return run;
    // qWaitFor() keeps processing events; a blocking waitForFinished() here would stall the relay,
    // and the program would wait for bytes that never come back. After a minute the child is
    // killed and reaped, so that no running process is left to the destructor.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
        process.kill();
        process.waitForFinished(10000);
        return run;
    }
    // exitCode() means something only after a normal exit, so a crash is reported as -1.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

// tetraline --line-test: its arguments, exit status, report and JSON.
class TstLineTestCli : public QObject
{
    Q_OBJECT

private slots:
    void parses()
    {
        // Gives every setting a value other than the default where the defaults are checked below,
        // so an option that is parsed but not stored shows up.
        const auto parsed = parseLineTestCommand(
            {"tetraline", "--line-test", "/dev/a", "/dev/b", "--baud", "9600", "--data-bits", "7",
             "--parity", "even", "--stop-bits", "2", "--flow", "hardware", "--bytes", "5000",
             "--pattern", "prbs15", "--json"});
        // get_if gives null when the variant holds the error text instead, so the check that
        // follows must come before any use of the command.
        const LineTestCommand *c = std::get_if<LineTestCommand>(&parsed);
        QVERIFY(c);
        QCOMPARE(c->settings.from, QString("/dev/a"));
        QCOMPARE(c->settings.to, QString("/dev/b"));
        QCOMPARE(c->settings.baudRate, 9600);
        QCOMPARE(c->settings.dataBits, QSerialPort::Data7);
        QCOMPARE(c->settings.parity, QSerialPort::EvenParity);
        QCOMPARE(c->settings.stopBits, QSerialPort::TwoStop);
        QCOMPARE(c->settings.flowControl, QSerialPort::HardwareControl);
        QCOMPARE(c->bytes, 5000);
        QCOMPARE(c->pattern, LineTestPattern::Kind::Prbs15);
        QVERIFY(c->json);
        const LineFormat format = c->settings.lineFormat();
        QCOMPARE(format.bitsPerCharacter(), 11.0); // start, 7 data, parity, 2 stop

        // Naming one device twice is accepted, as a loopback needs it. With neither limit given,
        // bytes is 0 and the run is limited by time, to 10 seconds.
        const auto defaults =
            parseLineTestCommand({"tetraline", "--line-test", "/dev/a", "/dev/a"});
        const LineTestCommand *d = std::get_if<LineTestCommand>(&defaults);
        QVERIFY(d);
        QCOMPARE(d->settings.baudRate, 115200);
        QCOMPARE(d->bytes, 0);
        QCOMPARE(d->seconds, 10.0);
        QCOMPARE(d->pattern, LineTestPattern::Kind::Counting);
        QVERIFY(!d->json);
    }

    void refusesBadArguments_data()
    {
        // "reason" is a fragment the error text has to contain, mostly the option at fault, so the
        // wording around it can change freely.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        const QStringList ends{"--line-test", "/dev/a", "/dev/b"};
        QTest::newRow("one device") << QStringList{"--line-test", "/dev/a"} << "two devices";
        QTest::newRow("three devices") << (ends + QStringList{"/dev/c"}) << "two devices";
        QTest::newRow("unknown option") << (ends + QStringList{"--fast"}) << "fast";
        QTest::newRow("baud not a number") << (ends + QStringList{"--baud", "fast"}) << "--baud";
        QTest::newRow("baud zero") << (ends + QStringList{"--baud", "0"}) << "--baud";
        QTest::newRow("missing value") << (ends + QStringList{"--baud"}) << "baud";
        QTest::newRow("data bits") << (ends + QStringList{"--data-bits", "9"}) << "--data-bits";
        // Values are matched by case: "even" is accepted above, "EVEN" is not.
        QTest::newRow("parity") << (ends + QStringList{"--parity", "EVEN"}) << "--parity";
        QTest::newRow("stop bits") << (ends + QStringList{"--stop-bits", "1.5"}) << "--stop-bits";
        QTest::newRow("flow") << (ends + QStringList{"--flow", "xon"}) << "--flow";
        QTest::newRow("pattern") << (ends + QStringList{"--pattern", "prbs7"}) << "--pattern";
        QTest::newRow("bytes") << (ends + QStringList{"--bytes", "-5"}) << "--bytes";
        // "nan" converts to a double without an error, so a check of the conversion alone would
        // let it through.
        QTest::newRow("seconds") << (ends + QStringList{"--seconds", "nan"}) << "--seconds";
        QTest::newRow("bytes and seconds")
            << (ends + QStringList{"--bytes", "5", "--seconds", "1"}) << "exclude";
        // Software flow control reserves the XON and XOFF bytes for itself, so a pattern that can
        // contain them would not arrive whole. Each option is valid alone; only the pair is
        // refused.
        QTest::newRow("prbs15 under software flow")
            << (ends + QStringList{"--flow", "software", "--pattern", "prbs15"}) << "software";
    }
    void refusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const auto parsed = parseLineTestCommand(QStringList{"tetraline"} + arguments);
        const QString *error = std::get_if<QString>(&parsed);
        QVERIFY(error);
        QVERIFY2(error->contains(reason), qPrintable(*error));
    }

    // The program itself: exit 2 with the reason on standard error, nothing on standard out.
    void usageAndOpenErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        // The devices do not exist either, yet the usage text is expected: arguments are judged
        // before any device is opened.
        QTest::newRow("bad argument")
            << QStringList{"--line-test", "/nonexistent/a", "/nonexistent/b", "--baud", "fast"}
            << "Usage: tetraline --line-test FROM TO";
        QTest::newRow("missing device")
            << QStringList{"--line-test", "/nonexistent/tty", "/nonexistent/tty", "--json"}
            << "cannot open /nonexistent/tty";
    }
    void usageAndOpenErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const Run run = runProgram(arguments);
        QCOMPARE(run.code, 2);
        QVERIFY2(QString::fromLocal8Bit(run.err).contains(reason), run.err);
        // This holds for the row with --json too: a run that never began writes no JSON, and a
        // caller reading standard out gets nothing to parse.
        QVERIFY(run.out.isEmpty());
    }

    void loopbackPasses()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        // Echoes on a single pty, so one device path serves as both ends. The same echo serves
        // both runs below.
        PtyRelay echo(pty.masterFd(), pty.masterFd());
        const QString device = pty.slavePath();

        const Run json = runProgram({"--line-test", device, device, "--bytes", "100000", "--json"});
        QCOMPARE(json.code, 0);
        const QJsonObject o = json.lastJson();
        QCOMPARE(o.value("sent").toInteger(), 100000);
        QCOMPARE(o.value("received").toInteger(), 100000);
        QCOMPARE(o.value("lost").toInteger(), 0);
        QCOMPARE(o.value("corrupted").toInteger(), 0);
        // A missing key would be undefined, for which isNull() is false, so these checks require
        // the keys to be present with an explicit null.
        QVERIFY(o.value("first_error_offset").isNull());
        QVERIFY(o.value("errors").isNull()); // a pty keeps no counters
        QVERIFY(o.value("bytes_per_second").toDouble() > 0);
        QCOMPARE(o.value("passed").toBool(), true);

        // The second run covers the time limit and the text report. Only the baud rate is given,
        // so the 10 bits per character come from the default format.
        const Run text = runProgram({"--line-test", device, device, "--seconds", "0.2", "--pattern",
                                     "prbs15", "--baud", "9600"});
        QCOMPARE(text.code, 0);
        const QString report = QString::fromLocal8Bit(text.out);
        QVERIFY2(report.startsWith("Line test " + device + " to " + device + ": "),
                 qPrintable(report));
        QVERIFY2(report.contains("(9600 baud, 10 bits per character)"), qPrintable(report));
        QVERIFY2(report.contains("line errors  n/a"), qPrintable(report));
        QVERIFY2(report.trimmed().endsWith("result       passed"), qPrintable(report));
    }

    void lossFails()
    {
        PtyPair a;
        PtyPair b;
        QVERIFY(a.isValid() && b.isValid());
        // Drops 100 bytes from offset 5000 on: 50000 - 100 = 49900 are received, and none of the
        // later bytes may count as corrupted.
        PtyRelay relay(a.masterFd(), b.masterFd(), FaultyLine(FaultyLine::Drop, 5000, 100));
        const Run run = runProgram({"--line-test", a.slavePath(), b.slavePath(), "--bytes", "50000",
                                    "--pattern", "prbs15", "--json"});
        QCOMPARE(run.code, 1);
        const QJsonObject o = run.lastJson();
        QCOMPARE(o.value("sent").toInteger(), 50000);
        QCOMPARE(o.value("received").toInteger(), 49900);
        QCOMPARE(o.value("lost").toInteger(), 100);
        QCOMPARE(o.value("corrupted").toInteger(), 0);
        QCOMPARE(o.value("first_error_offset").toInteger(), 5000);
        const QJsonObject window = o.value("first_error_window").toObject();
        // The window spans 32 bytes, with the first error at index 16. Written as two characters
        // per byte with one between neighbours, that makes 32 * 3 - 1 = 95 characters.
        QCOMPARE(window.value("index").toInt(), 16);
        QCOMPARE(window.value("expected").toString().size(), 32 * 3 - 1);
        QCOMPARE(o.value("passed").toBool(), false);
    }
};

TETRALINE_TEST(TstLineTestCli);
#include "tst_linetestcli.moc"
