// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"

#include "app/version.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// Turns the argument list into a CommandLine value, without printing or exiting itself. The
// arguments are first split in two: Qt's single-dash options are set aside with their values, and
// the rest goes to a QCommandLineParser that knows help, version and session. Help, version and
// usage errors come back as an Exit action with their text and status. Otherwise the result holds
// the session path and the argument list for QApplication.
const QString programName = QStringLiteral("tetraline");

// The options QGuiApplication and QApplication take themselves, in their single-dash form;
// they are handed on untouched. "--session" is ours: Qt would take it for "-session".
struct QtOption
{
    const char *name;
    bool takesValue;
};
constexpr QtOption qtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"reverse", false},
    {"session", true},         {"display", true},
    {"geometry", true},        {"name", true},
    {"title", true},           {"visual", true},
    {"ncols", true},           {"cmap", false},
    {"nograb", false},         {"dograb", false},
    {"sync", false},           {"style", true},
    {"stylesheet", true},      {"widgetcount", false},
};

// How many arguments from `i` on are one of Qt's options: 0 if none, -1 if its value is missing.
int qtOptionLength(const QStringList &arguments, qsizetype i)
{
    const QString &arg = arguments.at(i);
    // A double dash is left to our own parser, which reports names it does not know.
    if (!arg.startsWith(u'-') || arg.startsWith(QLatin1String("--")))
        return 0;
    // The name without its dash and value: "-style=fusion" gives "style".
    const QString word = arg.mid(1).section(u'=', 0, 0);
    for (const QtOption &option : qtOptions) {
        if (word != QLatin1String(option.name))
            continue;
        // A value joined with "=" is part of the same argument, so "-style=fusion" counts as 1.
        if (!option.takesValue || arg.contains(u'='))
            return 1;
        // "-style fusion" counts as 2; "-style" as the last argument gives -1.
        return i + 1 < arguments.size() ? 2 : -1;
    }
    return 0;
}

// The caller passes either output or error text; the other stays empty.
CommandLine exitWith(int code, const QString &output, const QString &error = {})
{
    CommandLine result;
    result.action = CommandLine::Action::Exit;
    result.exitCode = code;
    result.output = output;
    result.error = error;
    return result;
}

CommandLine usageError(const QString &message)
{
    return exitWith(UsageExitCode, {},
                    programName + QStringLiteral(": ") + message + QStringLiteral("\nTry '") +
                        programName + QStringLiteral(" --help' for more information.\n"));
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QStringList ours;
    QStringList qt;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The first argument is the program name, so it is never looked up as an option.
        const int length = i == 0 ? 0 : qtOptionLength(arguments, i);
        if (length < 0)
            return usageError(QStringLiteral("Missing value after '") + arguments.at(i) +
                              QStringLiteral("'."));
        if (length == 0) {
            ours.append(arguments.at(i));
            continue;
        }
        qt.append(arguments.mid(i, length));
        // The loop adds the last one itself: a pair at index 3 leaves 4 here, and the next round
        // starts at 5.
        i += length - 1;
    }
    // The parser takes the first entry for the program name, and constFirst() below needs one too.
    if (ours.isEmpty())
        ours.append(programName);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tests up to four serial lines at once, each with its own terminal."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption session(
        QStringLiteral("session"),
        QStringLiteral("Keep the session in FILE instead of the file beside the program."),
        QStringLiteral("FILE"));
    parser.addOptions({help, version, session});

    // parse() only reports a failure, whereas process() would print the message and end the
    // program.
    if (!parser.parse(ours))
        return usageError(parser.errorText());
    // Help wins over version, and both win over a stray positional argument. An unknown option has
    // already failed above, even beside --help.
    if (parser.isSet(help)) {
        // Qt's usage line names whatever started us; ours names the program.
        const QString text = parser.helpText();
        return exitWith(0, QStringLiteral("Usage: ") + programName + QStringLiteral(" [options]") +
                               u'\n' + text.mid(text.indexOf(u'\n')).trimmed() +
                               QStringLiteral("\n\nQt's own options (-platform, -style, ...) are "
                                              "passed on to Qt.\n"
                                              "tetraline --line-test FROM TO [options] tests a "
                                              "line without a window;\n"
                                              "tetraline --line-test lists its options.\n"));
    }
    if (parser.isSet(version))
        return exitWith(0, programName + VersionText() + u'\n');
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("Unexpected argument '") +
                          parser.positionalArguments().constFirst() + QStringLiteral("'."));

    CommandLine result;
    if (parser.isSet(session)) {
        const QString file = parser.value(session);
        // Both "--session=" and an empty argument after --session get here.
        if (file.isEmpty())
            return usageError(QStringLiteral("--session needs a file name."));
        // Resolved against the current directory now, so a later change of directory does not move
        // the file.
        result.sessionFile = QFileInfo(file).absoluteFilePath();
    }
    // QApplication expects the program name first, as in argv.
    result.qtArguments = QStringList{ours.constFirst()} + qt;
    return result;
}
