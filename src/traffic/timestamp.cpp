// SPDX-License-Identifier: GPL-3.0-or-later
#include "traffic/timestamp.h"

#include <QLocale>

namespace {

// Fills up with zeros on the left and never shortens: 7 at width 3 gives "007", and a longer
// number stays whole.
void appendPadded(QString &out, int value, int width)
{
    out += QString::number(value).rightJustified(width, u'0');
}

} // namespace

QString TimeStampText(const QTime &time, QChar separator)
{
    QString text;
    // Three fields of two digits, one of three, and three separators make 12 characters.
    text.reserve(12);
    appendPadded(text, time.hour(), 2);
    text += separator;
    appendPadded(text, time.minute(), 2);
    text += separator;
    appendPadded(text, time.second(), 2);
    text += separator;
    appendPadded(text, time.msec(), 3);
    return text;
}

// "HH.mm" gives '.', while "HH'h'mm" has nothing but letters and a quoted part and so falls back
// to ':'.
QChar timeSeparatorOf(const QString &timeFormat)
{
    // Quoted literals and field letters are skipped; the first other character separates.
    bool quoted = false;
    for (QChar c : timeFormat) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || c.isLetter() || c.isSpace())
            continue;
        return c;
    }
    return u':';
}

QChar timeSeparator()
{
    // Read from the locale on the first call and kept, so a regional setting changed later does
    // not show until the next start.
    static const QChar separator = timeSeparatorOf(QLocale::system().timeFormat());
    return separator;
}

QString TimeStampText()
{
    return TimeStampText(QTime::currentTime(), timeSeparator());
}
