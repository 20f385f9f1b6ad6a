// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// What goes after a typed line; the names are the stored and scripted values.
enum class LineEnding { None, CR, LF, CRLF };

QString lineEndingName(LineEnding ending);
std::optional<LineEnding> lineEndingFromName(const QString &name);
// "None", "CR", "LF", "CRLF", in the order of the enumeration.
QStringList lineEndingNames();
QByteArray lineEndingBytes(LineEnding ending);

// The bytes of a typed line, or the reason it cannot be sent.
struct TypedBytes
{
    QByteArray bytes;
    QString error; // empty when the line can be sent
};

// Text goes out as Latin-1. Hex is pairs of hex digits; blanks may stand between the bytes.
// The line ending follows in both cases.
TypedBytes typedBytes(const QString &text, bool hex, LineEnding ending);
