// SPDX-License-Identifier: GPL-3.0-or-later
#include "traffic/status.h"

#include "connection/connection.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/controls.h"

// Puts serial state into a form the user can see: status reports become log lines, and modem
// inputs become panel colours. Both functions keep no state, so the result depends only on the
// arguments and on what the connection reports at the time of the call.
std::optional<QString> statusLine(THookSerialReason reason, const QString &value)
{
    switch (reason) {
    case LazSerial::HR_SerialClose:
        return QStringLiteral("Port ") + value + QStringLiteral(" closed");
    case LazSerial::HR_Connect:
        return QStringLiteral("Port ") + value + QStringLiteral(" connected");
    case LazSerial::HR_CanRead:
        return QStringLiteral("CanRead : ") + value;
    case LazSerial::HR_CanWrite:
        return QStringLiteral("CanWrite : ") + value;
    case LazSerial::HR_ReadCount:
        return QStringLiteral("ReadCount : ") + value;
    case LazSerial::HR_WriteCount:
        return QStringLiteral("WriteCount : ") + value;
    case LazSerial::HR_Wait:
        return QStringLiteral("Wait : ") + value;
    }
    // Reached only by a reason without a case above, since every case returns.
    return std::nullopt;
}

void showModemIndicators(const Connection &a, const IndicatorPanels &panels)
{
    // These are bit masks, not numbers in a row: ModemSignals() of 6 has bits 2 and 4 set, so
    // carrier and cts light up and dsr does not.
    constexpr int kCarrier = 2;
    constexpr int kCts = 4;
    constexpr int kDsr = 8;
    // Every call sets all five panels, so an input that has gone off returns its panel to the
    // default colour.
    const auto lit = [](bool on) { return on ? clRed : clDefault; };
    panels.carrier->setColor(lit(a.Serial->ModemSignals() & kCarrier));
    panels.cts->setColor(lit(a.Serial->ModemSignals() & kCts));
    panels.dsr->setColor(lit(a.Serial->ModemSignals() & kDsr));
    panels.carrierDetected->setColor(lit(a.Serial->SynSer()->CarrierDetected()));
    panels.portOpened->setColor(lit(a.Serial->SynSer()->PortOpened()));
}
