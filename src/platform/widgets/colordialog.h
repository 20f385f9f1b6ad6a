// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/types/tcolor.h"

#include <QObject>
#include <QStringList>

class QWidget;

// One colour chooser shared by several buttons: it opens on the colour last confirmed.
class TColorDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE setColor)
    Q_PROPERTY(QStringList CustomColors READ CustomColors WRITE setCustomColors)

public:
    explicit TColorDialog(QObject *parent = nullptr);

    TColor Color() const { return m_color; }
    void setColor(TColor c) { m_color = c; }
    // Entries "ColorA=000000" .. "ColorT=A4A0A0", values as 0x00BBGGRR in hex. The first
    // sixteen fill the dialog's custom colour boxes.
    QStringList CustomColors() const { return m_customColors; }
    void setCustomColors(const QStringList &colors) { m_customColors = colors; }

    // Modal. On OK the chosen colour becomes Color and the sixteen boxes are written back
    // as "Color%s=%x"; on cancel nothing changes.
    bool Execute(QWidget *parent);

    static QStringList defaultCustomColors();

private:
    TColor m_color = clBlack;
    QStringList m_customColors = defaultCustomColors();
};
