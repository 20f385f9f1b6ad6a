// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/types/tcolor.h"

#include <QFont>
#include <QMetaType>
#include <QObject>
#include <QString>

// The nine font attributes a window stores; sizes assume 96 dpi as the session file does.
class TFont
{
    // Height and Size are two views of m_height: whichever is written last decides both.
    Q_GADGET
    Q_PROPERTY(int CharSet MEMBER CharSet)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(int Height READ height WRITE setHeight)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Orientation MEMBER Orientation)
    Q_PROPERTY(TFontPitch Pitch MEMBER Pitch)
    Q_PROPERTY(TFontQuality Quality MEMBER Quality)
    Q_PROPERTY(int Size READ size WRITE setSize)
    Q_PROPERTY(TFontStyles Style READ style WRITE setStyle)

public:
    enum TFontPitch { fpDefault, fpVariable, fpFixed };
    Q_ENUM(TFontPitch)
    enum TFontQuality {
        fqDefault,
        fqDraft,
        fqProof,
        fqNonAntialiased,
        fqAntialiased,
        fqCleartype,
        fqCleartypeNatural
    };
    Q_ENUM(TFontQuality)
    enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    static constexpr int ANSI_CHARSET = 0;
    static constexpr int DEFAULT_CHARSET = 1;

    // toQFont() does not use the character set, the colour or the orientation; code that draws has
    // to read them from here.
    int CharSet = DEFAULT_CHARSET;
    TColor Color = clDefault;
    QString Name = QStringLiteral("default");
    int Orientation = 0;
    TFontPitch Pitch = fpDefault;
    TFontQuality Quality = fqDefault;
    TFontStyles Style;

    TFontStyles style() const { return Style; }
    void setStyle(TFontStyles s) { Style = s; }

    // Negative: pixel height; 0: the platform's default size.
    int height() const { return m_height; }
    void setHeight(int h) { m_height = h; }
    // Points.
    int size() const;
    // Stores a negative pixel height at 96 dpi: 12 points become -16.
    void setSize(int points);

    // The family is kept as set; "default" means the platform's font.
    QFont toQFont(const QFont &base) const;

    // Compares the stored height, not the size in points: heights of 16 and -16 both read as 12
    // points, yet the fonts differ.
    friend bool operator==(const TFont &, const TFont &) = default;

private:
    // 0 makes toQFont() keep the size of its base font.
    int m_height = 0;
};

// Lets fsBold | fsItalic give a TFontStyles instead of a plain int.
Q_DECLARE_OPERATORS_FOR_FLAGS(TFont::TFontStyles)
Q_DECLARE_METATYPE(TFont)
