// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// `Hint` holds the text; it becomes the tool tip only where hints are shown, its CR LF
// breaks as line breaks. Empty where hints are not shown.
QString hintToolTip(const QString &hint, bool show);
