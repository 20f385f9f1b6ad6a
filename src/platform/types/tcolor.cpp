// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/types/tcolor.h"

namespace {

QPalette::ColorRole roleOf(int index)
{
    switch (index) {
    case 5: // clWindow
        return QPalette::Base;
    case 8: // clWindowText
        return QPalette::Text;
    case 13: // clHighlight
        return QPalette::Highlight;
    case 14: // clHighlightText
        return QPalette::HighlightedText;
    case 18: // clBtnText
    case 7:  // clMenuText
    case 9:  // clCaptionText
        return QPalette::ButtonText;
    case 24: // clInfoBk
        return QPalette::ToolTipBase;
    case 23: // clInfoText
        return QPalette::ToolTipText;
    default: // clBtnFace and the frame colours
        return QPalette::Window;
    }
}

} // namespace

QColor toQColor(TColor color, const QPalette &palette, QColor fallback)
{
    // Tested first, as both values are positive and would pass for plain colours: clDefault would
    // come out black and clNone white.
    if (color == clDefault || color == clNone)
        return fallback;
    if (isSystemColor(color))
        return palette.color(roleOf(color & 0xFF));
    // Red is in the lowest byte, so 0x800000 gives blue 128 and no red or green.
    const auto v = quint32(color);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

TColor fromQColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // Alpha is dropped and the top byte stays zero, so the result is never a system colour.
    return TColor(quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16));
}
