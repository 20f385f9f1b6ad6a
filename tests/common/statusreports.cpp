// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/statusreports.h"

#include <QMetaEnum>
#include <QSignalSpy>

namespace testutils {

// Turns the status signals a spy caught into strings, so that a test compares a whole sequence
// with one list; the reason's name is read from Qt's enum meta-data.
QString reportText(THookSerialReason reason, const QString &value)
{
    const QMetaEnum reasons = QMetaEnum::fromType<THookSerialReason>();
    return QLatin1String(reasons.valueToKey(reason)) + QLatin1Char(':') + value;
}

QStringList statusReports(const QSignalSpy &spy)
{
    // Reason and value are the signal's second and third arguments; the first is left out.
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << reportText(args.at(1).value<THookSerialReason>(), args.at(2).toString());
    return out;
}

} // namespace testutils
