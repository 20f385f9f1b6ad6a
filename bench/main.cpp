// SPDX-License-Identifier: GPL-3.0-or-later
// tetraline_bench MODE: one benchmark, one JSON object per figure on standard output.
#include "benches.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

// Compares the first argument with the mode names in turn and runs that one benchmark, whose
// return value becomes the exit status. The startup modes are handled before any QApplication is
// made: a startup child builds its own, so that building it counts in the time it reports, and the
// parent only spawns such children. A missing or unknown mode falls through to the usage text and
// status 2.
int main(int argc, char **argv)
{
    // Without an argument strcmp still gets a valid string; a null pointer is not allowed there.
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "startup-child") == 0 || std::strcmp(mode, "startup-child-bare") == 0)
        return startupChild(argc, argv, std::strcmp(mode, "startup-child-bare") == 0);
    if (std::strcmp(mode, "startup") == 0)
        return benchStartup(argv[0]);

    // Widgets may only be made once a QApplication exists. It lives on this stack frame, so it
    // outlasts whatever window a benchmark below opens.
    QApplication app(argc, argv);
    if (std::strcmp(mode, "receive") == 0)
        return benchReceive(1, false);
    if (std::strcmp(mode, "receive4") == 0)
        return benchReceive(4, false);
    if (std::strcmp(mode, "capture-flush") == 0)
        return benchCaptureFlush();
    if (std::strcmp(mode, "receive-capture") == 0)
        return benchReceive(1, true);
    if (std::strcmp(mode, "receive4-capture") == 0)
        return benchReceive(4, true);
    if (std::strcmp(mode, "paced") == 0)
        return benchPaced();
    if (std::strcmp(mode, "soak") == 0)
        return benchSoak();
    if (std::strcmp(mode, "copy") == 0)
        return benchCopy();
    if (std::strcmp(mode, "responsiveness") == 0)
        return benchResponsiveness();
    if (std::strcmp(mode, "stalled") == 0)
        return benchStalledLine();
    if (std::strcmp(mode, "append") == 0)
        return benchAppend();
    if (std::strcmp(mode, "filesend") == 0)
        return benchFileSend();
    if (std::strcmp(mode, "find") == 0)
        return benchFind();
    if (std::strcmp(mode, "linetest") == 0)
        return benchLineTest();
    if (std::strcmp(mode, "linecontrol") == 0)
        return benchLineControl();
    std::fprintf(
        stderr,
        "usage: %s receive|receive4|receive-capture|receive4-capture|capture-flush|append|"
        "filesend|find|paced|responsiveness|stalled|startup|linetest|linecontrol|soak|copy\n",
        argv[0]);
    return 2;
}
