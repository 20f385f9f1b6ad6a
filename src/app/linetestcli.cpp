// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linetestcli.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Runs a line test between two serial devices from the command line, without a window. The
// arguments are first parsed into a LineTestCommand or a complaint; then the link is opened, the
// test runs in a local event loop, and the outcome is printed as text or as one line of JSON. The
// report and the JSON read the same finished LineTest, so they are built after the loop has ended.
// Results go to standard output and complaints to standard error, and the exit code tells a failed
// test from one that could not start.
const char kUsage[] = "Usage: tetraline --line-test FROM TO [--baud RATE] [--data-bits N]\n"
                      "           [--parity none|odd|even|mark|space] [--stop-bits 1|2]\n"
                      "           [--flow none|hardware|software] [--bytes N | --seconds S]\n"
                      "           [--pattern counting|prbs15] [--json]\n";

QString bad(const QCommandLineOption &option, const QString &value)
{
    return QStringLiteral("--%1: \"%2\" is not allowed").arg(option.names().constFirst(), value);
}

// Sets `target` to the value the option names; the complaint when it names none.
template<typename T>
std::optional<QString> choose(const QCommandLineParser &parser, const QCommandLineOption &option,
                              std::initializer_list<std::pair<const char *, T>> table, T &target)
{
    // An option that is not given leaves the target at its default, which is no error. An empty
    // result therefore means "go on", and a text means "stop with this complaint".
    if (!parser.isSet(option))
        return std::nullopt;
    const QString text = parser.value(option);
    // The comparison is exact, case included: "even" is found, "Even" is refused.
    for (const auto &[name, value] : table) {
        if (text == QLatin1String(name)) {
            target = value;
            return std::nullopt;
        }
    }
    return bad(option, text);
}

// Flushed at once, so that a result on standard output and an error after it on standard error
// come out in that order.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Writes the bytes as two-digit hex and puts the marked one in brackets: 01 02 ff with index 1
// gives "01 [02] ff". An index outside the array marks nothing.
QString hex(const QByteArray &bytes, qsizetype marked)
{
    QString out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(' ');
        // Without the cast, a byte from 80 up would be negative where char is signed and would not
        // print as two digits.
        const QString byte = QStringLiteral("%1").arg(uchar(bytes.at(i)), 2, 16, QLatin1Char('0'));
        out += i == marked ? QLatin1Char('[') + byte + QLatin1Char(']') : byte;
    }
    return out;
}

// An empty optional means that the counts are not known, which must not read like five zeros.
QString countsText(const std::optional<LineErrorCounts> &c)
{
    if (!c)
        return QStringLiteral("n/a");
    return QStringLiteral("frame %1, overrun %2, parity %3, break %4, buffer overrun %5")
        .arg(c->frame)
        .arg(c->overrun)
        .arg(c->parity)
        .arg(c->brk)
        .arg(c->buf_overrun);
}

QString report(const LineTest &test)
{
    const LineTestChecker &checker = test.checker();
    const LineFormat &format = test.lineFormat();
    const auto row = [](const char *label, const QString &value) {
        // The negative width pads the label on the right to 12 characters, so the values line up.
        return QStringLiteral("  %1 %2\n").arg(QLatin1String(label), -12).arg(value);
    };
    QString text = test.summary() + QLatin1Char('\n');
    text += row("pattern", test.Pattern());
    text += row("sent", QString::number(test.Sent()) + QStringLiteral(" bytes"));
    text += row("received", QString::number(test.Received()) + QStringLiteral(" bytes"));
    text += row("lost", QString::number(test.Lost()));
    text += row("corrupted", QString::number(test.Corrupted()));
    // A negative offset stands for "no error"; the two windows are printed when there is a
    // mismatch to show.
    if (test.FirstErrorOffset() < 0) {
        text += row("first error", QStringLiteral("none"));
    } else {
        text += row("first error",
                    QStringLiteral("at byte ") + QString::number(test.FirstErrorOffset()));
        text += row("  expected", hex(checker.expectedWindow(), checker.windowErrorIndex()));
        text += row("  received", hex(checker.receivedWindow(), checker.windowErrorIndex()));
    }
    text += row("time", QString::number(test.elapsedSeconds(), 'f', 2) + QStringLiteral(" s"));
    text += row("rate", QStringLiteral("%1 B/s; the line's nominal rate is %2 B/s (%3 baud, %4 "
                                       "bits per character)")
                            .arg(qRound64(test.BytesPerSecond()))
                            .arg(qRound64(test.nominalBytesPerSecond()))
                            .arg(format.baudRate)
                            .arg(format.bitsPerCharacter()));
    // This is the change of the counts that the test reports, not the totals of the port.
    text += row("line errors", countsText(test.lineErrorChange()));
    if (test.Stalled())
        text += row("stalled", QStringLiteral("nothing arrived for %1 s before all was sent")
                                   .arg(test.idleTimeout() / 1000.0));
    if (!test.Error().isEmpty())
        text += row("error", test.Error());
    text += row("result", test.passed() ? QStringLiteral("passed") : QStringLiteral("failed"));
    return text;
}

// Keeps the key in the object with a null value, so a reader finds the same keys after a good and
// a bad test. Both arguments are evaluated before the call, so the value is built even when it is
// not used; lineErrorMap() below is therefore also called with an empty optional.
QJsonValue nullable(bool present, const QJsonValue &value)
{
    return present ? value : QJsonValue(QJsonValue::Null);
}

QJsonObject json(const LineTest &test, const SerialPortLineTestLink &link)
{
    const LineTestChecker &checker = test.checker();
    const bool failedAt = test.FirstErrorOffset() >= 0;
    const std::optional<LineErrorCounts> errors = test.lineErrorChange();
    // The bytes are hex pairs with spaces between them, such as "01 02 ff". The index counts
    // bytes, not characters of that text.
    const QJsonObject window{
        {QStringLiteral("expected"), QString::fromLatin1(checker.expectedWindow().toHex(' '))},
        {QStringLiteral("received"), QString::fromLatin1(checker.receivedWindow().toHex(' '))},
        {QStringLiteral("index"), checker.windowErrorIndex()}};
    return {{QStringLiteral("from"), link.fromPath()},
            {QStringLiteral("to"), link.toPath()},
            {QStringLiteral("pattern"), test.Pattern()},
            {QStringLiteral("baud"), test.lineFormat().baudRate},
            {QStringLiteral("sent"), test.Sent()},
            {QStringLiteral("received"), test.Received()},
            {QStringLiteral("lost"), test.Lost()},
            {QStringLiteral("corrupted"), test.Corrupted()},
            {QStringLiteral("first_error_offset"), nullable(failedAt, test.FirstErrorOffset())},
            {QStringLiteral("first_error_window"), nullable(failedAt, window)},
            {QStringLiteral("bytes_per_second"), test.BytesPerSecond()},
            {QStringLiteral("nominal_bytes_per_second"), test.nominalBytesPerSecond()},
            {QStringLiteral("seconds"), test.elapsedSeconds()},
            {QStringLiteral("stalled"), test.Stalled()},
            {QStringLiteral("error"), nullable(!test.Error().isEmpty(), test.Error())},
            {QStringLiteral("errors"),
             nullable(errors.has_value(), QJsonObject::fromVariantMap(lineErrorMap(errors)))},
            {QStringLiteral("passed"), test.passed()}};
}

} // namespace

// Works on the plain argv because no application object is needed for it. It starts at 1 to skip
// the program's name and wants the whole argument to match.
bool isLineTestCommand(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--line-test") == 0)
            return true;
    }
    return false;
}

// Returns the first complaint it meets, so a command comes back only if all checks passed.
// Settings that are not named on the command line keep the defaults of LineTestCommand and
// LineTestSettings.
std::variant<LineTestCommand, QString> parseLineTestCommand(const QStringList &arguments)
{
    const auto option = [](const char *name, const char *value = nullptr) {
        QCommandLineOption o(QString::fromLatin1(name));
        // A value name makes the parser expect a value after the option; without one it is a plain
        // flag.
        if (value)
            o.setValueName(QString::fromLatin1(value));
        return o;
    };
    const QCommandLineOption lineTest = option("line-test"), baud = option("baud", "RATE"),
                             dataBits = option("data-bits", "N"), parity = option("parity", "P"),
                             stopBits = option("stop-bits", "N"), flow = option("flow", "F"),
                             bytes = option("bytes", "N"), seconds = option("seconds", "S"),
                             pattern = option("pattern", "NAME"), json = option("json");
    QCommandLineParser parser;
    // Makes -json mean --json; by default Qt would read it as the separate short options j, s, o
    // and n.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(
        {lineTest, baud, dataBits, parity, stopBits, flow, bytes, seconds, pattern, json});
    // parse() hands the error back, whereas process() would print it and end the program.
    if (!parser.parse(arguments))
        return parser.errorText();
    const QStringList ends = parser.positionalArguments();
    if (!parser.isSet(lineTest) || ends.size() != 2)
        return QStringLiteral("the line test needs two devices, FROM and TO");

    LineTestCommand command;
    // A reference, so what is set through it below ends up in the command that is returned.
    LineTestSettings &line = command.settings;
    line.from = ends.at(0);
    line.to = ends.at(1);
    command.json = parser.isSet(json);
    if (parser.isSet(baud)) {
        bool ok = false;
        const int rate = parser.value(baud).toInt(&ok);
        // Text such as "9600x" or a number too large for int clears ok; zero and negative rates
        // are refused here as well.
        if (!ok || rate <= 0)
            return bad(baud, parser.value(baud));
        line.baudRate = rate;
    }
    using Port = QSerialPort;
    if (auto e =
            choose(parser, dataBits,
                   {{"5", Port::Data5}, {"6", Port::Data6}, {"7", Port::Data7}, {"8", Port::Data8}},
                   line.dataBits))
        return *e;
    if (auto e = choose(parser, parity,
                        {{"none", Port::NoParity},
                         {"odd", Port::OddParity},
                         {"even", Port::EvenParity},
                         {"mark", Port::MarkParity},
                         {"space", Port::SpaceParity}},
                        line.parity))
        return *e;
    if (auto e =
            choose(parser, stopBits, {{"1", Port::OneStop}, {"2", Port::TwoStop}}, line.stopBits))
        return *e;
    if (auto e = choose(parser, flow,
                        {{"none", Port::NoFlowControl},
                         {"hardware", Port::HardwareControl},
                         {"software", Port::SoftwareControl}},
                        line.flowControl))
        return *e;
    if (auto e = choose(parser, pattern,
                        {{"counting", LineTestPattern::Kind::Counting},
                         {"prbs15", LineTestPattern::Kind::Prbs15}},
                        command.pattern))
        return *e;
    if (parser.isSet(bytes) && parser.isSet(seconds))
        return QStringLiteral("--bytes and --seconds exclude each other");
    // Zero is refused because bytes = 0 in the command means "send for a time".
    if (parser.isSet(bytes)) {
        bool ok = false;
        command.bytes = parser.value(bytes).toLongLong(&ok);
        if (!ok || command.bytes <= 0)
            return bad(bytes, parser.value(bytes));
    }
    if (parser.isSet(seconds)) {
        bool ok = false;
        command.seconds = parser.value(seconds).toDouble(&ok);
        // The check for finite values is needed for NaN, which would pass both comparisons because
        // each of them is false for it.
        if (!ok || !std::isfinite(command.seconds) || command.seconds <= 0 || command.seconds > 1e6)
            return bad(seconds, parser.value(seconds));
    }
    // Checked last, since it depends on both the pattern and the flow control having been read.
    if (!LineTestPattern::fits(command.pattern, line.flowControl == QSerialPort::SoftwareControl))
        return QStringLiteral("--flow software takes XON and XOFF out of the line, which "
                              "--pattern prbs15 needs; use --pattern counting");
    return command;
}

int runLineTestCommand(const QStringList &arguments)
{
    const std::variant<LineTestCommand, QString> parsed = parseLineTestCommand(arguments);
    if (const QString *error = std::get_if<QString>(&parsed)) {
        print(stderr,
              QStringLiteral("tetraline: ") + *error + QLatin1Char('\n') + QLatin1String(kUsage));
        return 2;
    }
    const LineTestCommand &command = std::get<LineTestCommand>(parsed);

    // Declared before the test, so it is destroyed after it and the test's pointer to it stays
    // valid throughout.
    SerialPortLineTestLink link;
    if (!link.open(command.settings)) {
        print(stderr, QStringLiteral("tetraline: ") + link.errorString() + QLatin1Char('\n'));
        return 2;
    }
    LineTest test;
    test.setLink(&link);
    test.setLineFormat(command.settings.lineFormat());
    test.setFrom(link.fromPath());
    test.setTo(link.toPath());
    test.setPattern(LineTestPattern::name(command.pattern));
    test.setBytes(command.bytes);
    // The seconds default to 10 even when --bytes was given, so they are cleared here. With
    // --bytes 1000 the test gets 1000 bytes and 0 seconds; with neither option it gets 0 bytes and
    // 10 seconds.
    test.setSeconds(command.bytes > 0 ? 0 : command.seconds);

    QEventLoop loop;
    // Connected before the start, so that the signal cannot be missed.
    QObject::connect(&test, &LineTest::finished, &loop, &QEventLoop::quit);
    test.start();
    // If the test did not start, the loop must not be entered, as nothing would end it. The reason
    // is in Error(), and the exit code is that of a device which cannot be opened.
    if (!test.Running()) {
        print(stderr, QStringLiteral("tetraline: ") + test.Error() + QLatin1Char('\n'));
        return 2;
    }
    loop.exec();

    if (command.json)
        print(stdout,
              QString::fromUtf8(QJsonDocument(json(test, link)).toJson(QJsonDocument::Compact)) +
                  QLatin1Char('\n'));
    else
        print(stdout, report(test));
    // Goes to standard error, so that standard output holds nothing but the report or the JSON. An
    // error during the run leaves the exit code to passed(), which gives 0 or 1 but not 2.
    if (!test.Error().isEmpty())
        print(stderr, QStringLiteral("tetraline: ") + test.Error() + QLatin1Char('\n'));
    return test.passed() ? 0 : 1;
}
