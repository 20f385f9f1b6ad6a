// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/hint.h"

// Turns each CR LF pair into a single LF and leaves a lone CR alone.
QString hintToolTip(const QString &hint, bool show)
{
    if (!show)
        return {};
    QString shown = hint;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return shown;
}
