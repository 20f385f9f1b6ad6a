// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/eclink.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

// Turns a plain label into a link that the mouse or the keyboard can follow. A left click released
// inside the label, or an unmodified Return, Enter or Space, calls open(), which has targetUrl()
// build the address and hands it to the desktop. The address is built at that moment, so the link
// and its type can be set in either order. Focus changes ask for a repaint because paintEvent()
// draws the focus frame over the label.
TECLink::TECLink(QWidget *parent)
    : QLabel(parent)
{
    // Plain text: an address is shown as typed, never read as markup.
    setTextFormat(Qt::PlainText);
    setForegroundRole(QPalette::Link);
    QFont underlined;
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TECLink::setCaption(const QString &caption)
{
    setText(caption);
    setAccessibleName(caption);
}

// Works from the trimmed link. As eltMail, "joe" becomes "mailto:joe", while a link that already
// starts with mailto: in any letter case is not prefixed twice.
QUrl TECLink::targetUrl() const
{
    const QString link = m_link.trimmed();
    if (link.isEmpty())
        return {};
    switch (m_linkType) {
    case eltMail:
        if (link.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            return QUrl(link);
        return QUrl(QStringLiteral("mailto:") + link);
    case eltFile:
        return QUrl::fromLocalFile(link);
    case eltWWW:
        break;
    }
    return QUrl(link);
}

bool TECLink::open() const
{
    const QUrl url = targetUrl();
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

void TECLink::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void TECLink::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release that follows a left press on this label counts; one outside the label ends
    // the gesture without opening.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    if (rect().contains(event->position().toPoint()))
        open();
}

void TECLink::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool modified =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !modified) {
        // Auto-repeats are accepted too, so a held key opens the target once and the repeats do
        // not reach the parent.
        event->accept();
        if (!event->isAutoRepeat())
            open();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TECLink::focusInEvent(QFocusEvent *event)
{
    update();
    QLabel::focusInEvent(event);
}

void TECLink::focusOutEvent(QFocusEvent *event)
{
    update();
    QLabel::focusOutEvent(event);
}

void TECLink::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter p(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = contentsRect();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
}
