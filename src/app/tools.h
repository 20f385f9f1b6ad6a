// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TFmMain;

// The tools beyond the laid-out window: the options file, a send bar per Connection opened
// from its terminal's context menu (Ctrl+Shift+S), "Other device…" in each port list's
// context menu, and per Connection "Send without modem inputs" and a counter strip. They
// reach the window only through its components.
void installTools(TFmMain *window);
