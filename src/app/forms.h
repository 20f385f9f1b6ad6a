// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

// Creates FmMain (running its create handler and the session store's second restore),
// then FmAbout, and shows the main window. The program and the tests build their
// windows through this.
void createForms();

// The windows' font: the laid-out sizes were made for about 9 points of a narrow sans, and
// every caption fits at them in this one.
QFont layoutFont();
