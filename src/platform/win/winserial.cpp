// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/winserial.h"

#include <optional>

namespace winserial {

namespace {

// The longest value name the registry allows, and its NUL.
constexpr DWORD maxValueNameLength = 16384;

// Closes the key on every way out of the function that holds it.
struct KeyCloser
{
    HKEY key;
    ~KeyCloser() { RegCloseKey(key); }
};

bool isString(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// An empty result means the call failed, as opposed to a port with no errors (0). Reading also
// clears the flags, so each is seen once.
std::optional<DWORD> clearCommErrors(HANDLE port)
{
    DWORD errors = 0;
    if (!ClearCommError(port, &errors, nullptr))
        return std::nullopt;
    return errors;
}

} // namespace

std::vector<std::wstring> registryPortNames(HKEY root, const std::wstring &subKey)
{
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    const KeyCloser closer{key};
    std::vector<wchar_t> name(maxValueNameLength);
    std::vector<BYTE> data(256);
    DWORD index = 0;
    while (true) {
        // Both lengths are overwritten by the call, so they are reset on each pass: the name's in
        // characters, the data's in bytes.
        DWORD nameLength = DWORD(name.size());
        DWORD type = 0;
        DWORD size = DWORD(data.size());
        const LSTATUS status =
            RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &size);
        // size now holds the bytes needed. index is unchanged, so the retry reads the same value,
        // and it only happens after the buffer has grown.
        if (status == ERROR_MORE_DATA && size > data.size()) {
            // The name always fits; the data is larger than the buffer: read it again.
            data.resize(size_t(size) + sizeof(wchar_t));
            continue;
        }
        // The end of the list and any other failure both stop here; the names read so far are
        // returned.
        if (status != ERROR_SUCCESS)
            break;
        ++index;
        if (!isString(type))
            continue;
        // The data need not end in a NUL, and may hold one before its end.
        const std::wstring_view text(reinterpret_cast<const wchar_t *>(data.data()),
                                     size / sizeof(wchar_t));
        // The division drops an odd last byte: 9 bytes give 4 characters. Without a NUL, find
        // returns npos and the whole text is kept.
        names.emplace_back(text.substr(0, text.find(L'\0')));
    }
    return names;
}

std::vector<std::wstring> serialCommPortNames()
{
    return registryPortNames(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM");
}

std::wstring devicePath(std::wstring_view name)
{
    const auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; };
    // The length test comes first, so the three indexed reads stay in range; a bare "COM" is
    // returned unchanged.
    if (name.size() <= 3 || upper(name[0]) != L'C' || upper(name[1]) != L'O' ||
        upper(name[2]) != L'M')
        return std::wstring(name);
    std::uint64_t n = 0;
    for (const wchar_t c : name.substr(3)) {
        if (c < L'0' || c > L'9')
            return std::wstring(name);
        n = n * 10 + std::uint64_t(c - L'0');
        // Tested after each digit, so n cannot overflow its 64 bits however long the name is.
        if (n > UINT32_MAX)
            return std::wstring(name);
    }
    if (n == 0)
        return std::wstring(name);
    // Built from the number, not the digits, so "com012" gives "\\.\COM12".
    return L"\\\\.\\COM" + std::to_wstring(n);
}

LineErrorCounts addCommErrors(LineErrorCounts counts, DWORD errors)
{
    counts.frame += (errors & CE_FRAME) ? 1 : 0;
    counts.overrun += (errors & CE_OVERRUN) ? 1 : 0;
    counts.parity += (errors & CE_RXPARITY) ? 1 : 0;
    counts.brk += (errors & CE_BREAK) ? 1 : 0;
    counts.buf_overrun += (errors & CE_RXOVER) ? 1 : 0;
    return counts;
}

bool startCommErrorCount(HANDLE port, LineErrorCounts &counts)
{
    // The flags read here are thrown away; on failure the counts keep their old values.
    if (!clearCommErrors(port))
        return false;
    counts = {};
    return true;
}

bool updateCommErrorCount(HANDLE port, LineErrorCounts &counts)
{
    const std::optional<DWORD> errors = clearCommErrors(port);
    if (!errors)
        return false;
    counts = addCommErrors(counts, *errors);
    return true;
}

} // namespace winserial
