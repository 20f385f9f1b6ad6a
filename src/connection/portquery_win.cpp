// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/portquery.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>

QStringList systemPortNames()
{
    // One value per port under SERIALCOMM; the data is the port name.
    QStringList names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM\\", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[16384];
        DWORD nameLength = DWORD(std::size(valueName));
        DWORD type = 0;
        DWORD dataSize = 0;
        if (RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type, nullptr, &dataSize) !=
            ERROR_SUCCESS)
            break;
        QList<wchar_t> data(qsizetype(dataSize / sizeof(wchar_t)) + 1, L'\0');
        DWORD size = dataSize;
        nameLength = DWORD(std::size(valueName));
        if (RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type,
                          reinterpret_cast<LPBYTE>(data.data()), &size) != ERROR_SUCCESS)
            break;
        // The data is cut at its first NUL.
        names.append(QString::fromWCharArray(data.constData()));
    }
    RegCloseKey(key);
    return names;
}
#endif
