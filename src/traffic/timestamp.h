// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QTime>

// "hh:mm:ss:zzz" joined by the regional time separator, 24-hour clock.
QString TimeStampText();
QString TimeStampText(const QTime &time, QChar separator);

// The first separator character of the locale's time format; ':' when there is none.
QChar timeSeparator();
QChar timeSeparatorOf(const QString &timeFormat);

// What a line gets when time-stamping is on: " @" and the time.
inline QString timeStampSuffix()
{
    return QStringLiteral(" @") + TimeStampText();
}
