// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. It is read before any application object exists, so
// --help, --version and a usage error never need a display.
struct CommandLine
{
    enum class Action { RunWindow, Exit };
    Action action = Action::RunWindow;
    // For Action::Exit: the status, and what goes to standard output or standard error.
    int exitCode = 0;
    QString output;
    QString error;
    // Absolute; empty for the session file beside the program.
    QString sessionFile;
    // The program name and Qt's own options (-platform, -style, ...), for QApplication.
    QStringList qtArguments;
};

// Status of a command line that cannot be understood.
inline constexpr int UsageExitCode = 2;

// `arguments` starts with the program name, as argv does.
CommandLine parseCommandLine(const QStringList &arguments);
