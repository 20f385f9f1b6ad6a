// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TFmMain;

// The tools beyond the laid-out window: the options file, a send bar per Connection opened
// from its terminal's context menu (Ctrl+Shift+S), "Other device…" in each port list's
// context menu, per Connection "Send without modem inputs" and a counter strip, and a find
// bar (Ctrl+F) for each terminal and the message log. They reach the window only through
// its components.
void installTools(TFmMain *window);
