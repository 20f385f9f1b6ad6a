// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVariantMap>
#include <QtGlobal>
#include <optional>

// The driver's receive-error counters of a serial device, counted since the driver loaded.
struct LineErrorCounts
{
    quint32 frame = 0;
    quint32 overrun = 0;
    quint32 parity = 0;
    quint32 brk = 0;
    quint32 buf_overrun = 0;

    friend bool operator==(const LineErrorCounts &, const LineErrorCounts &) = default;
};

// The counters of the open device behind `handle` (a file descriptor on Linux); empty where
// the device keeps none, as pseudo-terminals.
std::optional<LineErrorCounts> readLineErrors(qintptr handle);

// What each counter grew by from `before` to `after`; the counters wrap as the driver's do.
LineErrorCounts lineErrorChange(const LineErrorCounts &before, const LineErrorCounts &after);
std::optional<LineErrorCounts> lineErrorChange(const std::optional<LineErrorCounts> &before,
                                               const std::optional<LineErrorCounts> &after);

// The counters by their field names; empty for none.
QVariantMap lineErrorMap(const std::optional<LineErrorCounts> &counts);
