// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/linesettings.h"

#include <array>

namespace {

// Turns a line-setting value into the text that log lines show. Each public function passes its
// own table to nameFrom, which uses the enumerator's ordinal as the index, so a table must keep
// the order of its enumeration. A value past the end of the table gives an empty string, and so
// does a negative one, which turns into a huge size_t.
template<size_t N, typename Enum> QString nameFrom(const std::array<const char *, N> &names, Enum v)
{
    const auto i = static_cast<size_t>(v);
    return i < N ? QLatin1String(names[i]) : QString();
}

constexpr std::array<const char *, 18> kBaudNames = {
    "110",   "300",   "600",   "1200",   "2400",   "4800",   "9600",   "14400",  "19200",
    "38400", "56000", "57600", "115200", "128000", "230400", "256000", "460800", "921600"};
// Runs downwards: ordinal 0 gives "8", ordinal 3 gives "5".
constexpr std::array<const char *, 4> kDataBitsNames = {"8", "7", "6", "5"};
constexpr std::array<const char *, 5> kParityNames = {"None", "Odd", "Even", "Mark", "Space"};
constexpr std::array<const char *, 3> kStopBitsNames = {"1", "1.5", "2"};
constexpr std::array<const char *, 3> kFlowNames = {"None", "Software", "HardWare"};

} // namespace

QString BaudRateName(TBaudRate v)
{
    return nameFrom(kBaudNames, v);
}

QString DataBitsName(TDataBits v)
{
    return nameFrom(kDataBitsNames, v);
}

QString ParityName(TParity v)
{
    return nameFrom(kParityNames, v);
}

QString StopBitsName(TStopBits v)
{
    return nameFrom(kStopBitsNames, v);
}

QString FlowControlName(TFlowControl v)
{
    return nameFrom(kFlowNames, v);
}
