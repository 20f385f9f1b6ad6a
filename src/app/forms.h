// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Creates FmMain (running its create handler and the session store's second restore),
// then FmAbout, and shows the main window. The program and the tests build their
// windows through this.
void createForms();
