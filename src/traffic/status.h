// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/serial/serialtypes.h"

#include <QString>
#include <optional>

struct Connection;
class TPanel;

// The message-log line for a status report of any serial component; none for a
// reason outside the known ones.
std::optional<QString> statusLine(THookSerialReason reason, const QString &value);

// The hidden indicator panels, coloured from Connection A's modem inputs.
struct IndicatorPanels
{
    TPanel *carrier;         // Panel12
    TPanel *cts;             // Panel13
    TPanel *dsr;             // Panel15
    TPanel *carrierDetected; // Panel16
    TPanel *portOpened;      // Panel17
};
void showModemIndicators(const Connection &a, const IndicatorPanels &panels);
