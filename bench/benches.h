// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

int benchReceive(int connections);
int benchPaced();
int benchResponsiveness();
int benchStalledLine();
int benchAppend();
int benchFileSend();
int benchLineTest();
int benchLineControl();
int benchStartup(const char *self);
int startupChild(int argc, char **argv, bool bare);
