// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/types/tcolor.h"

#include <QString>
#include <QWidget>

// Declares a composite control that presents an edit box and a button as one widget with one set
// of properties. The text and the caption live in the inner widgets and are read back from them.
// Colour, button width and hint are members, which the private methods push out to the parts or to
// the tool tip.
class QLineEdit;
class QToolButton;

// An edit box with a small button at its right; only the small button raises OnButtonClick.
class TEditButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE setColor)
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(QString ButtonCaption READ ButtonCaption WRITE setButtonCaption)
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE setButtonWidth)
    Q_PROPERTY(QString Hint READ Hint WRITE setHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE setShowHint)

public:
    explicit TEditButton(QWidget *parent = nullptr);

    // The edit box's background; system colours follow the palette.
    TColor Color() const { return m_color; }
    void setColor(TColor color);
    QString Text() const;
    void setText(const QString &text);
    QString ButtonCaption() const;
    void setButtonCaption(const QString &caption);
    int ButtonWidth() const { return m_buttonWidth; }
    void setButtonWidth(int width);
    QString Hint() const { return m_hint; }
    void setHint(const QString &hint);
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool show);

    // Both parts are children of this control, which keeps plain pointers to them, so callers may
    // adjust them but must not delete them.
    QLineEdit *edit() const { return m_edit; }
    QToolButton *button() const { return m_button; }

    QSize sizeHint() const override { return {55, 23}; }

signals:
    void OnButtonClick(QObject *sender);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColor();
    void applyHint();
    void relayout();

    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
    // Holds the colour as requested, not as resolved, so that it can be looked up again under a
    // new palette.
    TColor m_color = clWindow;
    // The requested width, never negative; relayout() may use less in a narrow control without
    // changing this value.
    int m_buttonWidth = 23;
    QString m_hint;
    bool m_showHint = false;
};
