/*
 * Turns stored font attributes into a QFont and converts the font's height to and from points at
 * 96 dpi. The height is the only size kept: size() and setSize() derive points from it. toQFont()
 * lays name, height, style, pitch and quality over a base font.
 */
#include "platform/tfont.h"

#include <cmath>

namespace {
constexpr int kDpi = 96;

int mulDivRounded(int a, int b, int c)
{
    return int(std::lround(double(a) * b / c));
}
} // namespace

int TFont::size() const
{
    if (m_height < 0)
        return mulDivRounded(-m_height, 72, kDpi);
    return mulDivRounded(m_height, 72, kDpi);
}

void TFont::setSize(int points)
{
    // Negative marks a pixel height for toQFont(): 10 points give -13, which size() rounds back to
    // 10.
    m_height = -mulDivRounded(points, kDpi, 72);
}

QFont TFont::toQFont(const QFont &base) const
{
    QFont f = base;
    if (Name.compare(QLatin1String("default"), Qt::CaseInsensitive) != 0 && !Name.isEmpty())
        f.setFamilies({Name});
    // A positive height is the cell height, internal leading included: about 3/4 of it is
    // the character height.
    if (m_height < 0)
        f.setPixelSize(-m_height);
    else if (m_height > 0)
        f.setPixelSize(qMax(1, m_height * 3 / 4));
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
