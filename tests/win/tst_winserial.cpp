// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows-only pieces, run under wine by tools/check-windows.sh. The script fills the
// keys read here under HKEY_CURRENT_USER\<argument>, and adds COM42 to the system's
// SERIALCOMM key. Each case prints "PASS name" or "FAIL name: why". No COM device is
// opened: the error counting is checked through its pure part and through the failure of
// ClearCommError on handles that are no serial line.
#include "platform/win/winserial.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::wstring>;
using winserial::LineErrorCounts;

int failed = 0;

void report(const std::string &name, bool ok, const std::string &why = {})
{
    if (ok) {
        std::printf("PASS %s\n", name.c_str());
    } else {
        ++failed;
        std::printf("FAIL %s: %s\n", name.c_str(), why.c_str());
    }
}

// ASCII only, so that the output reads the same in any console; long texts are shortened.
std::string show(const std::wstring &text)
{
    std::string out = "\"";
    const size_t shown = text.size() > 40 ? 20 : text.size();
    for (size_t i = 0; i < shown; ++i) {
        const wchar_t c = text[i];
        if (c >= 0x20 && c < 0x7f && c != L'"' && c != L'\\') {
            out += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        }
    }
    if (shown < text.size())
        out += "...(" + std::to_string(text.size()) + " characters)";
    return out + "\"";
}

std::string show(const Names &names)
{
    std::string out = "[";
    for (size_t i = 0; i < names.size(); ++i)
        out += (i ? ", " : "") + show(names[i]);
    return out + "]";
}

std::string show(const LineErrorCounts &c)
{
    return "frame " + std::to_string(c.frame) + ", overrun " + std::to_string(c.overrun) +
           ", parity " + std::to_string(c.parity) + ", brk " + std::to_string(c.brk) +
           ", buf_overrun " + std::to_string(c.buf_overrun);
}

template<typename T> void compare(const std::string &name, const T &actual, const T &expected)
{
    report(name, actual == expected, "got " + show(actual) + ", expected " + show(expected));
}

// The raw size in bytes of a value, to make sure the script stored what a case relies on.
DWORD rawSize(const std::wstring &key, const wchar_t *value)
{
    HKEY handle = nullptr;
    DWORD size = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return 0;
    if (RegQueryValueExW(handle, value, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        size = 0;
    RegCloseKey(handle);
    return size;
}

// A key left open keeps its handle, so the next handle opened after a leak differs from
// the one opened before.
HANDLE probeHandle()
{
    const HANDLE handle = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(handle);
    return handle;
}

// Data that reg import cannot store, since wine's import closes every string with a NUL.
// (wine's RegEnumValueW closes them too; Windows returns them as stored.) The first value
// is the longest, so that a reading past the size of a later one shows.
bool writeRawStrings(const std::wstring &key)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const struct
    {
        const wchar_t *name;
        const wchar_t *data;
        DWORD size;
    } values[] = {
        {L"a", L"COM123456", 20},
        {L"b", L"COM6", 8},  // no closing NUL
        {L"c", L"", 0},      // no data at all
        {L"d", L"COM7?", 9}, // half a character too many
    };
    bool ok = true;
    for (const auto &v : values)
        ok = ok && RegSetValueExW(handle, v.name, 0, REG_SZ, reinterpret_cast<const BYTE *>(v.data),
                                  v.size) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return ok;
}

void testRegistry(const std::wstring &root)
{
    // What tools/check-windows.sh stores. The value names of Several sort in the order they
    // were added and their data do not, so a sorted list would show.
    const std::wstring longName = L"\\Device\\" + std::wstring(2000, L'N');
    const std::wstring longData = L"COM" + std::wstring(10000, L'x');
    report("registry: the NUL value holds data after its NUL",
           rawSize(root + L"\\Nul", L"a") > (std::wstring(L"COM5").size() + 1) * sizeof(wchar_t));
    report("registry: the long name is stored",
           rawSize(root + L"\\Long", longName.c_str()) == (longData.size() + 1) * sizeof(wchar_t));
    report("registry: values without a closing NUL written", writeRawStrings(root + L"\\Raw"));

    struct Case
    {
        const char *name;
        const wchar_t *key;
        Names expected;
    };
    const Case cases[] = {
        {"several ports, in registry order, unsorted, subkeys ignored",
         L"Several",
         {L"COM3", L"COM1", L"COM10", L"USB Serial, 2"}},
        {"long value name and data", L"Long", {longData, L"COM2"}},
        {"cut at the first NUL, empty, non-string skipped, non-ASCII",
         L"Nul",
         {L"COM5", L"", L"\u00dcber"}},
        {"no closing NUL, no data, odd size", L"Raw", {L"COM123456", L"COM6", L"", L"COM7"}},
        {"key without values", L"Empty", {}},
        {"no key at all", L"Missing", {}},
    };
    for (const Case &c : cases)
        compare(std::string("registry: ") + c.name,
                winserial::registryPortNames(HKEY_CURRENT_USER, root + L"\\" + c.key), c.expected);

    const HANDLE before = probeHandle();
    for (int i = 0; i < 50; ++i) {
        winserial::registryPortNames(HKEY_CURRENT_USER, root + L"\\Several");
        winserial::registryPortNames(HKEY_CURRENT_USER, root + L"\\Missing");
    }
    const HANDLE after = probeHandle();
    report("registry: every key opened is closed again", before != nullptr && after == before);

    const Names system = winserial::serialCommPortNames();
    report("registry: the system's SERIALCOMM key is read",
           std::find(system.begin(), system.end(), L"COM42") != system.end(),
           "got " + show(system));
}

void testDevicePath()
{
    const struct
    {
        const wchar_t *name;
        const wchar_t *path;
    } cases[] = {
        {L"COM3", L"\\\\.\\COM3"},
        {L"com12", L"\\\\.\\COM12"},
        {L"cOm4", L"\\\\.\\COM4"},
        {L"COM007", L"\\\\.\\COM7"},
        {L"COM256", L"\\\\.\\COM256"},
        {L"COM4294967295", L"\\\\.\\COM4294967295"},
        {L"COM4294967296", L"COM4294967296"},
        {L"COM99999999999999999999999", L"COM99999999999999999999999"},
        {L"COM0", L"COM0"},
        {L"COM000", L"COM000"},
        {L"COM", L"COM"},
        {L"CO", L"CO"},
        {L"", L""},
        {L"COM1a", L"COM1a"},
        {L"COM+1", L"COM+1"},
        {L"COM 1", L"COM 1"},
        {L"COM\uff11", L"COM\uff11"},
        {L"LPT1", L"LPT1"},
        {L"USB1", L"USB1"},
        {L"\\\\.\\COM3", L"\\\\.\\COM3"},
    };
    for (const auto &c : cases)
        compare("device path of " + show(c.name), winserial::devicePath(c.name),
                std::wstring(c.path));
}

void testErrorCounts()
{
    const struct
    {
        const char *name;
        std::vector<DWORD> calls;
        LineErrorCounts expected;
    } cases[] = {
        {"nothing flagged", {0, 0}, {}},
        {"framing", {CE_FRAME}, {.frame = 1}},
        {"overrun", {CE_OVERRUN}, {.overrun = 1}},
        {"parity", {CE_RXPARITY}, {.parity = 1}},
        {"break", {CE_BREAK}, {.brk = 1}},
        {"input buffer overrun", {CE_RXOVER}, {.buf_overrun = 1}},
        {"all five in one call",
         {CE_FRAME | CE_OVERRUN | CE_RXPARITY | CE_BREAK | CE_RXOVER},
         {1, 1, 1, 1, 1}},
        {"one per flagged call, summed",
         {CE_FRAME, CE_FRAME | CE_BREAK, 0, CE_FRAME | CE_RXOVER, CE_OVERRUN},
         {.frame = 3, .overrun = 1, .brk = 1, .buf_overrun = 1}},
        {"other flags ignored", {CE_TXFULL | CE_MODE | 0x8000, CE_FRAME | CE_TXFULL}, {.frame = 1}},
    };
    for (const auto &c : cases) {
        LineErrorCounts counts;
        for (const DWORD errors : c.calls)
            counts = winserial::addCommErrors(counts, errors);
        compare(std::string("error counts: ") + c.name, counts, c.expected);
    }

    // ClearCommError fails on anything but a serial line; the counts must stay as they are.
    wchar_t folder[MAX_PATH];
    wchar_t file[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"tst", 0, file);
    const HANDLE plainFile = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    const struct
    {
        const char *name;
        HANDLE handle;
    } handles[] = {{"invalid handle", INVALID_HANDLE_VALUE}, {"plain file", plainFile}};
    const LineErrorCounts held{2, 3, 4, 5, 6};
    for (const auto &h : handles) {
        LineErrorCounts counts = held;
        const bool started = winserial::startCommErrorCount(h.handle, counts);
        const bool updated = winserial::updateCommErrorCount(h.handle, counts);
        report(std::string("error counts: no serial line (") + h.name + ") fails, counts kept",
               !started && !updated && counts == held,
               std::string("start ") + (started ? "succeeded" : "failed") + ", update " +
                   (updated ? "succeeded" : "failed") + ", counts " + show(counts));
    }
    if (plainFile != INVALID_HANDLE_VALUE)
        CloseHandle(plainFile);
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::printf("usage: tst_winserial <key under HKEY_CURRENT_USER>\n");
        return 2;
    }
    testRegistry(argv[1]);
    testDevicePath();
    testErrorCounts();
    return failed == 0 ? 0 : 1;
}
