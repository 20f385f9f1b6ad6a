// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/serial/linetestrunner.h"

#include <QStringList>
#include <variant>

// tetraline --line-test FROM TO [--baud RATE] [--data-bits N] [--parity P] [--stop-bits 1|2]
//     [--flow F] [--bytes N | --seconds S] [--pattern counting|prbs15] [--json]
struct LineTestCommand
{
    LineTestSettings settings;
    LineTestPattern::Kind pattern = LineTestPattern::Kind::Counting;
    qint64 bytes = 0; // 0: send for `seconds`
    double seconds = 10;
    bool json = false;
};

// Whether the program is asked for the line test; looked at before any application exists.
bool isLineTestCommand(int argc, const char *const *argv);
// The command, or what is wrong with it; `arguments` start with the program's name.
std::variant<LineTestCommand, QString> parseLineTestCommand(const QStringList &arguments);
// Runs the test under the QCoreApplication that exists. Returns 0 when every byte arrived
// intact, 1 when anything was lost or corrupted, 2 for a usage error or a device that cannot
// be opened (the reason on standard error).
int runLineTestCommand(const QStringList &arguments);
