// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/portquery.h"

#ifdef Q_OS_WIN
#include "platform/win/winserial.h"

// Lists the port names that winserial reports, in the same order, converted from std::wstring to
// QString.
QStringList systemPortNames()
{
    QStringList names;
    for (const std::wstring &name : winserial::serialCommPortNames())
        names.append(QString::fromStdWString(name));
    return names;
}
#endif
