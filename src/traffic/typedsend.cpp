// SPDX-License-Identifier: GPL-3.0-or-later
#include "traffic/typedsend.h"

#include "platform/types/latin1.h"

#include <array>

namespace {

// One row of the table that ties an ending to its stored name and to the bytes it sends.
struct Ending
{
    LineEnding ending;
    const char *name;
    const char *bytes;
};

// The rows must stand in the order of the enumeration, because endingOf() uses the value as an
// index without a check.
constexpr std::array<Ending, 4> kEndings = {{{LineEnding::None, "None", ""},
                                             {LineEnding::CR, "CR", "\r"},
                                             {LineEnding::LF, "LF", "\n"},
                                             {LineEnding::CRLF, "CRLF", "\r\n"}}};

const Ending &endingOf(LineEnding ending)
{
    return kEndings[static_cast<size_t>(ending)];
}

// Gives 0 to 15 for a digit in either case, and -1 for anything else, which typedBytes() relies on
// as its error mark.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// `at` counts from 0, but the message counts from 1, as a user would.
QString notHex(const QString &text, qsizetype at)
{
    return QStringLiteral("Not sent: \"%1\" at position %2 is not a hex digit.")
        .arg(text.at(at))
        .arg(at + 1);
}

} // namespace

QString lineEndingName(LineEnding ending)
{
    return QLatin1String(endingOf(ending).name);
}

// The match is exact, including case: "crlf" finds nothing.
std::optional<LineEnding> lineEndingFromName(const QString &name)
{
    for (const Ending &e : kEndings) {
        if (name == QLatin1String(e.name))
            return e.ending;
    }
    return std::nullopt;
}

QStringList lineEndingNames()
{
    QStringList names;
    for (const Ending &e : kEndings)
        names.append(QLatin1String(e.name));
    return names;
}

QByteArray lineEndingBytes(LineEnding ending)
{
    return QByteArray(endingOf(ending).bytes);
}

// An error always comes with empty bytes, even when earlier pairs were good, so a line is never
// returned in part. Without `hex` there is no error: characters are converted and the ending is
// added.
TypedBytes typedBytes(const QString &text, bool hex, LineEnding ending)
{
    if (!hex)
        return {toLatin1Bytes(text) + lineEndingBytes(ending), {}};
    QByteArray bytes;
    qsizetype i = 0;
    while (i < text.size()) {
        if (isBlank(text.at(i))) {
            ++i;
            continue;
        }
        const int high = hexValue(text.at(i));
        if (high < 0)
            return {{}, notHex(text, i)};
        // Both digits of a byte must touch. In "0 D" the blank leaves the 0 without a partner.
        const bool paired = i + 1 < text.size() && !isBlank(text.at(i + 1));
        const int low = paired ? hexValue(text.at(i + 1)) : -1;
        // Checked before the missing digit, so "0G" names the G at position 2, while "0D0" reports
        // the lone digit at position 3.
        if (paired && low < 0)
            return {{}, notHex(text, i + 1)};
        if (low < 0) {
            return {{},
                    QStringLiteral("Not sent: the byte at position %1 needs two hex digits, "
                                   "as in 0D 0A.")
                        .arg(i + 1)};
        }
        // "A5" becomes 10 * 16 + 5 = 165.
        bytes += char(high * 16 + low);
        i += 2;
    }
    // Empty or blank hex text gets here without an error and yields just the line ending.
    return {bytes + lineEndingBytes(ending), {}};
}
