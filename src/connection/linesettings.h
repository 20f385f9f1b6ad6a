// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/serial/serialtypes.h"

#include <QMetaEnum>
#include <QString>
#include <QStringList>

// The texts log lines show for a value; never the selector's item text.
QString BaudRateName(TBaudRate v);
QString DataBitsName(TDataBits v);
QString ParityName(TParity v);
QString StopBitsName(TStopBits v);
QString FlowControlName(TFlowControl v);

// The identifiers of an enumeration in ordinal order: a line-setting selector's items.
template<typename Enum> QStringList enumIdentifiers()
{
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    QStringList keys;
    for (int i = 0; i < meta.keyCount(); ++i)
        keys.append(QLatin1String(meta.key(i)));
    return keys;
}

// Number of values of an enumeration, i.e. the valid selector indexes are 0 .. count-1.
template<typename Enum> int enumCount()
{
    return QMetaEnum::fromType<Enum>().keyCount();
}
