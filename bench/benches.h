// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// With `capture`, each Connection also captures its raw bytes to a file.
int benchReceive(int connections, bool capture);
int benchPaced();
int benchSoak();
int benchCopy();
int benchCaptureFlush();
int benchResponsiveness();
int benchStalledLine();
int benchAppend();
int benchFileSend();
int benchFind();
int benchLineTest();
int benchLineControl();
int benchStartup(const char *self);
int startupChild(int argc, char **argv, bool bare);
