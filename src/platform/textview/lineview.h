// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the terminals and the message log need of their view, so a faster one can replace it.
class LineView
{
public:
    virtual ~LineView() = default;
    // One new line at the end; line breaks inside `line` start further lines.
    virtual void appendLine(const QString &line) = 0;
    virtual int lineCount() const = 0;
};
