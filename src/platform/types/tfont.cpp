// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/types/tfont.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr int kDpi = 96;

// In double and clamped, since a stored size or height may be any 32-bit value.
int mulDivRounded(int a, int b, int c)
{
    return int(std::clamp(std::round(double(a) * b / c), double(-INT_MAX), double(INT_MAX)));
}
} // namespace

int TFont::size() const
{
    return std::abs(mulDivRounded(m_height, 72, kDpi));
}

void TFont::setSize(int points)
{
    m_height = -mulDivRounded(points, kDpi, 72);
}

QFont TFont::toQFont(const QFont &base) const
{
    QFont f = base;
    if (Name.compare(QLatin1String("default"), Qt::CaseInsensitive) != 0 && !Name.isEmpty())
        f.setFamilies({Name});
    // A positive height is the cell height, internal leading included: about 3/4 of it is
    // the character height.
    // The shown size is kept sane whatever a session file holds; the stored value stays.
    constexpr qint64 kLargestPixels = 1000;
    if (m_height < 0)
        f.setPixelSize(int(qMin(-qint64(m_height), kLargestPixels)));
    else if (m_height > 0)
        f.setPixelSize(int(qBound(qint64(1), qint64(m_height) * 3 / 4, kLargestPixels)));
    f.setBold(Style.testFlag(fsBold));
    f.setItalic(Style.testFlag(fsItalic));
    f.setUnderline(Style.testFlag(fsUnderline));
    f.setStrikeOut(Style.testFlag(fsStrikeOut));
    f.setFixedPitch(Pitch == fpFixed);
    if (Pitch == fpFixed)
        f.setStyleHint(QFont::TypeWriter);
    switch (Quality) {
    case fqNonAntialiased:
        f.setStyleStrategy(QFont::NoAntialias);
        break;
    case fqAntialiased:
    case fqCleartype:
    case fqCleartypeNatural:
        f.setStyleStrategy(QFont::PreferAntialias);
        break;
    default:
        f.setStyleStrategy(QFont::PreferDefault);
        break;
    }
    return f;
}
