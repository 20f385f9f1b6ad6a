// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ecswitch.h"

#include "platform/widgets/hint.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// Draws and drives a vertical switch whose knob rests at the top for unchecked, halfway for grayed
// and at the bottom for checked. Clicks, drags, keys and setChecked() all go through setState(),
// which stores the state, renews the accessible name, asks for a repaint and emits OnChange last.
// During a drag only m_dragKnobTop moves, and the state is written at the release. Painting and
// the release decision both take the knob's place from knobRect(), so what the user sees is what
// gets decided.
constexpr int kInset = 3;

QColor defaultGrooveColor(const QPalette &pal)
{
    return pal.color(QPalette::Button).darker(115);
}

} // namespace

TECSwitch::TECSwitch(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
    // Needed here because setState() skips an unchanged state, so the starting position would
    // otherwise have no accessible name.
    updateAccessibleText();
}

void TECSwitch::setChecked(bool checked)
{
    setState(checked ? Lcl::cbChecked : Lcl::cbUnchecked);
}

// Refuses cbGrayed unless it is allowed and leaves early on an unchanged state, so OnChange fires
// only for a real change.
void TECSwitch::setState(TCheckBoxState state)
{
    if (state == Lcl::cbGrayed && !m_allowGrayed)
        return;
    if (state == m_state)
        return;
    m_state = state;
    updateAccessibleText();
    update();
    // Last: the handler may write the switch again, or close a window that owns it.
    emit OnChange(this);
}

void TECSwitch::setAllowGrayed(bool allow)
{
    if (allow == m_allowGrayed)
        return;
    m_allowGrayed = allow;
    // Withdrawing the permission while grayed falls back to unchecked, and OnChange is raised for
    // that as for any other change.
    if (!allow && m_state == Lcl::cbGrayed)
        setState(Lcl::cbUnchecked);
}

void TECSwitch::setGrooveUncheckedClr(TColor color)
{
    if (color == m_grooveUncheckedClr)
        return;
    m_grooveUncheckedClr = color;
    update();
}

void TECSwitch::setHint(const QString &hint)
{
    m_hint = hint;
    updateToolTip();
    updateAccessibleText();
}

void TECSwitch::setShowHint(bool show)
{
    m_showHint = show;
    updateToolTip();
}

void TECSwitch::setAccessibleLabel(const QString &label)
{
    m_accessibleLabel = label;
    updateAccessibleText();
}

void TECSwitch::updateToolTip()
{
    setToolTip(hintToolTip(m_hint, m_showHint));
}

void TECSwitch::updateAccessibleText()
{
    // Checked is the off position, so "checked" would mislead a screen reader: say on/off.
    switch (m_state) {
    case Lcl::cbUnchecked:
        setAccessibleName(m_accessibleLabel + tr(", on"));
        break;
    case Lcl::cbChecked:
        setAccessibleName(m_accessibleLabel + tr(", off"));
        break;
    case Lcl::cbGrayed:
        setAccessibleName(m_accessibleLabel + tr(", undetermined"));
        break;
    }
    // The hint doubles as the accessible description, whether or not it is shown as a tool tip.
    setAccessibleDescription(m_hint);
}

// How far the knob's top can move: the inner height less the knob, which takes two fifths of it.
// At height 64 the inner height is 58, the knob 23 and the travel 35.
int TECSwitch::knobTravel() const
{
    const int inner = height() - 2 * kInset;
    return inner - inner * 2 / 5;
}

int TECSwitch::restingKnobTop() const
{
    switch (m_state) {
    case Lcl::cbChecked:
        return kInset + knobTravel();
    case Lcl::cbGrayed:
        // At height 64 this is 3 + 35 / 2 = 20, the half being rounded down.
        return kInset + knobTravel() / 2;
    case Lcl::cbUnchecked:
        break;
    }
    return kInset;
}

QRect TECSwitch::knobRect() const
{
    const int inner = height() - 2 * kInset;
    const int top = m_dragging ? m_dragKnobTop : restingKnobTop();
    return {kInset, top, width() - 2 * kInset, inner * 2 / 5};
}

void TECSwitch::paintEvent(QPaintEvent *)
{
    QStyleOption opt;
    opt.initFrom(this);
    const QPalette &pal = opt.palette;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor fallback = defaultGrooveColor(pal);
    QColor groove =
        m_state == Lcl::cbUnchecked ? toQColor(m_grooveUncheckedClr, pal, fallback) : fallback;
    if (!isEnabled())
        groove = groove.lighter(130);
    // The inset of one and a half pixels keeps the one-pixel outline wholly inside the widget.
    const QRectF grooveRect = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal grooveRadius = qMin(grooveRect.width(), grooveRect.height()) / 4;
    p.setPen(QPen(pal.color(QPalette::Dark), 1));
    p.setBrush(groove);
    p.drawRoundedRect(grooveRect, grooveRadius, grooveRadius);

    const QRectF knob = QRectF(knobRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(pal.color(QPalette::Shadow), 1));
    p.setBrush(pal.color(QPalette::Button));
    p.drawRoundedRect(knob, grooveRadius / 2, grooveRadius / 2);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = knobRect().adjusted(2, 2, -2, -2);
        focus.backgroundColor = pal.color(QPalette::Button);
        p.setRenderHint(QPainter::Antialiasing, false);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void TECSwitch::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->position().toPoint();
    // Every move adds its offset to the resting position, not to the previous knob position, so
    // clamped or rounded steps do not add up.
    m_dragKnobTop = restingKnobTop();
}

void TECSwitch::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed && !(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (a popup, another application): the gesture is over.
        m_pressed = m_dragging = false;
        update();
    }
    if (!m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const int dy = event->position().toPoint().y() - m_pressPos.y();
    // Below the platform's drag distance the gesture is still a click. Once it has become a drag,
    // moving back to the start does not make it a click again.
    if (!m_dragging && qAbs(dy) < QApplication::startDragDistance())
        return;
    m_dragging = true;
    // At height 64 the top is held within 3 to 38, so pulling an unchecked knob down by 50 pixels
    // stops it at 38.
    m_dragKnobTop = qBound(kInset, restingKnobTop() + dy, kInset + knobTravel());
    update();
}

void TECSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool dragged = m_dragging;
    // Read before m_dragging is cleared, since knobRect() would then return the resting position
    // instead of the dragged one.
    const int knobCentre = knobRect().center().y();
    // The gesture is closed before setChecked() or toggle() can run an OnChange handler, and no
    // member is touched after that call.
    m_pressed = false;
    m_dragging = false;
    update();

    if (dragged) {
        // The half the knob was let go in decides; back in its own half, nothing changes.
        const int middle = kInset + (height() - 2 * kInset) / 2;
        // At height 64 the middle is 32 and the knob's centre lies 11 below its top: let go at top
        // 20 it becomes unchecked, at 22 checked, and at exactly 21 the state stays.
        if (knobCentre != middle)
            setChecked(knobCentre > middle);
    } else if (rect().contains(event->position().toPoint())) {
        // From grayed this goes to checked, because Checked() is false there; a click never
        // produces grayed.
        toggle();
    }
}

void TECSwitch::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool toggleKey = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool modified =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (!toggleKey || modified) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key toggles once, not back and forth.
    if (!event->isAutoRepeat())
        toggle();
}

void TECSwitch::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void TECSwitch::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}
