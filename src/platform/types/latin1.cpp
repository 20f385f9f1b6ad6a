// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/types/latin1.h"

QByteArray toLatin1Bytes(QStringView text)
{
    // QString::toLatin1 would give a surrogate pair two '?'.
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() <= 0xff) {
            out += char(c.unicode());
            continue;
        }
        // Written once for the whole pair: skipping the low half keeps the loop from adding a
        // second one. A lone high surrogate at the end skips nothing.
        out += '?';
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return out;
}
