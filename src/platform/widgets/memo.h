// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/types/tcolor.h"
#include "platform/types/tfont.h"

#include <QPlainTextEdit>
#include <QStringList>

// A multi-line text box whose `Lines` behave as a string list: an empty memo has no
// lines and a trailing line break adds none.
class TMemo : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ Lines WRITE setLines)
    Q_PROPERTY(TColor Color READ Color WRITE setColor)
    Q_PROPERTY(TFont Font READ Font WRITE setFont)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE setWordWrap)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE setWantTabs)

public:
    explicit TMemo(QWidget *parent = nullptr);

    QStringList Lines() const;
    void setLines(const QStringList &lines);
    TColor Color() const { return m_color; }
    void setColor(TColor c);
    TFont Font() const { return m_font; }
    void setFont(const TFont &font);
    bool WordWrap() const { return lineWrapMode() != NoWrap; }
    void setWordWrap(bool on) { setLineWrapMode(on ? WidgetWidth : NoWrap); }
    // Off: Tab moves the focus on, and Ctrl+Tab types a tab.
    bool WantTabs() const { return !tabChangesFocus(); }
    void setWantTabs(bool on) { setTabChangesFocus(!on); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyColors();

    TColor m_color = clWindow;
    TFont m_font;
};
