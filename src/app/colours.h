// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/types/tcolor.h"

class Connections;
struct Connection;
class TEditButton;

// A confirmed colour goes to the terminal, the button's swatch and the send-strings box.
void setTerminalBackground(const Connection &c, TColor color);
void setTerminalTextColour(const Connection &c, TColor color);
// The swatch, then the handle strip of the four terminal panels, A to D.
void setDockHandleColour(const Connections &connections, TEditButton *swatch, TColor color);
