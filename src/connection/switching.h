// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct Connection;
class LineView;

// The switch's change handler: opens or closes the port and keeps the log, the page's
// picture and caption and the send box in step. A failed open is reported in a modal
// box and the switch goes back off.
void switchChanged(const Connection &c, LineView &log);

// Switches a Connection off through its switch, as a user toggle would.
void switchOff(const Connection &c);
