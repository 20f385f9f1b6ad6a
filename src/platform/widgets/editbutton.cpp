// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/editbutton.h"

#include "platform/widgets/hint.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

// Joins a line edit and a tool button into one control and keeps them side by side. Text and
// caption pass straight through to the parts, while colour, hint and button width are stored here
// and then applied. Resizing runs relayout() again, and a palette or style change runs
// applyColor() again.
TEditButton::TEditButton(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this))
{
    m_button->setText(QStringLiteral("..."));
    m_button->setFocusPolicy(Qt::StrongFocus);
    // The signal carries this control as its sender, not the inner button.
    connect(m_button, &QToolButton::clicked, this, [this] { emit OnButtonClick(this); });
    resize(sizeHint());
    applyColor();
    relayout();
}

void TEditButton::setColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    applyColor();
}

QString TEditButton::Text() const
{
    return m_edit->text();
}

void TEditButton::setText(const QString &text)
{
    m_edit->setText(text);
}

QString TEditButton::ButtonCaption() const
{
    return m_button->text();
}

void TEditButton::setButtonCaption(const QString &caption)
{
    m_button->setText(caption);
}

void TEditButton::setButtonWidth(int width)
{
    // Clamped before the comparison, so a second negative width counts as no change.
    width = qMax(0, width);
    if (width == m_buttonWidth)
        return;
    m_buttonWidth = width;
    relayout();
}

void TEditButton::setHint(const QString &hint)
{
    m_hint = hint;
    applyHint();
}

void TEditButton::setShowHint(bool show)
{
    m_showHint = show;
    applyHint();
}

void TEditButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void TEditButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A system colour is looked up again when the palette it comes from changes.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColor();
}

// Resolves the colour against this control's palette but writes it only to the edit box, so
// changeEvent() is not set off again by its own work.
void TEditButton::applyColor()
{
    // Through the palette: a stylesheet would cascade and fight the style.
    const QPalette base = palette();
    QPalette pal = m_edit->palette();
    const QColor color = toQColor(m_color, base, base.color(QPalette::Base));
    // All three groups are set so that the colour also holds in an inactive window and while
    // disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, color);
    m_edit->setPalette(pal);
}

void TEditButton::applyHint()
{
    // The parts have none of their own, so they show the whole control's tip.
    setToolTip(hintToolTip(m_hint, m_showHint));
}

void TEditButton::relayout()
{
    // At width 55 a 23-pixel button leaves 32 for the edit box; at width 15 the button takes all
    // 15 and the edit box gets none.
    const int bw = qMin(m_buttonWidth, width());
    m_edit->setGeometry(0, 0, width() - bw, height());
    m_button->setGeometry(width() - bw, 0, bw, height());
}
