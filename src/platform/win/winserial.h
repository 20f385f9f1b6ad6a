// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Windows side of the serial layer without Qt: the registry's port list, device paths
// and line error counts.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace winserial {

// The data of each value of root\subKey, in the order the registry enumerates the values,
// each cut at its first NUL. Values of a type other than a string are left out. A key that
// cannot be opened gives no names.
std::vector<std::wstring> registryPortNames(HKEY root, const std::wstring &subKey);
// The system's serial ports: HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM.
std::vector<std::wstring> serialCommPortNames();

// The path opened for a device name: "COMn" (letters in any case, n a decimal number other
// than 0) opens "\\.\COMn", which also reaches COM10 and above; any other name is unchanged.
std::wstring devicePath(std::wstring_view name);

// Line errors counted since a baseline, in the classes Linux's TIOCGICOUNT counts too.
struct LineErrorCounts
{
    std::uint64_t frame = 0;
    std::uint64_t overrun = 0;
    std::uint64_t parity = 0;
    std::uint64_t brk = 0;
    std::uint64_t buf_overrun = 0;

    bool operator==(const LineErrorCounts &) const = default;
};

// ClearCommError flags each class once per call, however often it occurred since the call
// before, so each flagged class (CE_FRAME, CE_OVERRUN, CE_RXPARITY, CE_BREAK, CE_RXOVER)
// counts one. Other bits are ignored.
LineErrorCounts addCommErrors(LineErrorCounts counts, DWORD errors);
// The baseline: drops what the port has flagged so far and zeroes the counts.
bool startCommErrorCount(HANDLE port, LineErrorCounts &counts);
// Adds what the port flagged since the previous call. When ClearCommError fails, the
// counts stay as they were and the result is false.
bool updateCommErrorCount(HANDLE port, LineErrorCounts &counts);

} // namespace winserial
