// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/controls.h"

#include "platform/widgets/alignlayout.h"
#include "platform/widgets/hint.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

// Builds forms, panels, splitters, labels, buttons and check boxes on Qt widgets, holding property
// values Qt has no place for and turning Qt events into signals that carry the sender. Size
// changes from a panel or a splitter go through one path: resize the control, then run the
// parent's layout at once through relayoutParent. ShowModal and hideEvent work as a pair over
// m_modalLoop, where hiding the form ends the wait. The cursor function empties Qt's override
// stack before it pushes a new shape, so calls need no matching restore.
void setApplicationCursor(Qt::CursorShape shape)
{
    // Overrides stack; there is only ever one of ours.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (shape != Qt::ArrowCursor)
        QApplication::setOverrideCursor(QCursor(shape));
}

namespace {

// The fallback comes from the application's palette for this kind of widget, because w's own
// palette may already hold a colour set earlier.
void setBackground(QWidget *w, TColor color, QPalette::ColorRole role)
{
    QPalette pal = w->palette();
    const QColor fallback = QApplication::palette(w).color(role);
    pal.setColor(role, toQColor(color, pal, fallback));
    w->setPalette(pal);
}

// Calls setGeometry directly rather than posting a layout request, so the new positions are in
// place on return. Without a parent or a layout it does nothing.
void relayoutParent(QWidget *w)
{
    if (QWidget *p = w->parentWidget(); p && p->layout())
        p->layout()->setGeometry(p->rect());
}

} // namespace

TForm::TForm(QWidget *parent)
    : QWidget(parent)
{}

void TForm::setKeyPreview(bool on)
{
    if (on == m_keyPreview)
        return;
    m_keyPreview = on;
    // The filter sits on the application object, so eventFilter is called for other windows'
    // events too and has to sort them out itself.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isActiveWindow() ||
        QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    // The application filter sees an unhandled key again for every parent it travels
    // to; only its first receiver counts.
    QWidget *first = QApplication::focusWidget();
    if (watched != (first ? static_cast<QObject *>(first) : static_cast<QObject *>(this)))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The signal takes the key by reference. A handler's change stays in this local, and the
    // focused control receives the event as it was.
    int code = key->key();
    emit OnKeyDown(this, code, key->modifiers());
    return false;
}

void TForm::ShowModal()
{
    // Modality has to be set before show() to take effect.
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    // The loop lives on the stack; the QPointer becomes null when it is destroyed, so a later hide
    // finds nothing to quit.
    m_modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
}

void TForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_modalLoop)
        m_modalLoop->quit();
}

void TForm::setColor(TColor c)
{
    m_color = c;
    // clNone and clDefault are stored as the property value but leave the palette alone.
    if (c != clNone && c != clDefault)
        setBackground(this, c, QPalette::Window);
}

TPanel::TPanel(QWidget *parent)
    : QFrame(parent)
{
    // Without this a child widget does not paint its Window colour, and setColor would have no
    // visible effect.
    setAutoFillBackground(true);
    setBevelRaised(true);
}

void TPanel::setCaption(const QString &c)
{
    m_caption = c;
    update();
}

void TPanel::setColor(TColor c)
{
    m_color = c;
    setBackground(this, c, QPalette::Window);
}

void TPanel::setHeight(int h)
{
    // Resize first, then lay out, so the layout runs with the new height. With a minimum of 40, a
    // request for 10 gives 40.
    resize(width(), qMax(h, minimumHeight()));
    relayoutParent(this);
}

void TPanel::setWidth(int w)
{
    resize(qMax(w, minimumWidth()), height());
    relayoutParent(this);
}

void TPanel::setBevelRaised(bool raised)
{
    m_raised = raised;
    setFrameStyle(raised ? QFrame::Panel | QFrame::Raised : QFrame::NoFrame);
    setLineWidth(1);
}

void TPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    // Drawn after the base class has painted the frame, and inside contentsRect, so the caption
    // stays clear of the bevel.
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), Qt::AlignCenter, m_caption);
}

TSplitter::TSplitter(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
    setCursor(orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void TSplitter::setControl(QWidget *control, int sign)
{
    m_control = control;
    m_sign = sign;
}

void TSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_control)
        return;
    m_dragging = true;
    // Global coordinates are needed because the splitter itself moves with each relayout, which
    // would shift local ones during the drag.
    const QPoint g = event->globalPosition().toPoint();
    m_pressPos = m_orientation == Qt::Horizontal ? g.x() : g.y();
    m_startSize = m_orientation == Qt::Horizontal ? m_control->width() : m_control->height();
}

void TSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !m_control)
        return;
    const QPoint g = event->globalPosition().toPoint();
    const int delta = (m_orientation == Qt::Horizontal ? g.x() : g.y()) - m_pressPos;
    // Worked out from the size at the press, so rounding or clamping does not add up over moves.
    // From 200 with the mouse 30 to the left, sign +1 gives 170 and sign -1 gives 230.
    const int size = m_startSize + m_sign * delta;
    if (m_orientation == Qt::Horizontal)
        m_control->resize(qMax(size, m_control->minimumWidth()), m_control->height());
    else
        m_control->resize(m_control->width(), qMax(size, m_control->minimumHeight()));
    relayoutParent(m_control);
}

void TSplitter::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

TGroupBox::TGroupBox(QWidget *parent)
    : QGroupBox(parent)
{}

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{}

void TLabel::setCaption(const QString &caption)
{
    m_caption = caption;
    QString shown = caption;
    // "A\r\nB" is shown as two lines with a single break, while Caption() still returns the CR LF.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setText(shown);
}

void TLabel::setFont(const TFont &font)
{
    m_font = font;
    // The qualified call is needed because TLabel::setFont hides the QWidget one. A QFont carries
    // no colour, so that goes into the palette below.
    QWidget::setFont(font.toQFont(QApplication::font(this)));
    QPalette pal = palette();
    pal.setColor(
        QPalette::WindowText,
        toQColor(font.Color, pal, QApplication::palette(this).color(QPalette::WindowText)));
    setPalette(pal);
}

void TLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A release outside the label, after dragging off it, is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit OnClick(this);
}

void TLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    emit OnMouseEnter(this);
}

void TLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    emit OnMouseLeave(this);
}

TButton::TButton(QWidget *parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] { emit OnClick(this); });
}

TCheckBox::TCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    // Qt emits this when the state really changes, so setting the current state again raises
    // nothing.
    connect(this, &QCheckBox::stateChanged, this, [this] { emit OnChange(this); });
}

TCheckBoxState TCheckBox::State() const
{
    switch (checkState()) {
    case Qt::Checked:
        return Lcl::cbChecked;
    case Qt::PartiallyChecked:
        return Lcl::cbGrayed;
    default:
        return Lcl::cbUnchecked;
    }
}

void TCheckBox::setState(TCheckBoxState s)
{
    // Given PartiallyChecked, Qt also switches the box to tristate, so the user's clicks then step
    // through three states.
    setCheckState(s == Lcl::cbChecked  ? Qt::Checked
                  : s == Lcl::cbGrayed ? Qt::PartiallyChecked
                                       : Qt::Unchecked);
}

void TCheckBox::setHint(const QString &h)
{
    m_hint = h;
    // Both setters rebuild the tooltip from both fields, so Hint and ShowHint can be set in either
    // order.
    setToolTip(hintToolTip(m_hint, m_showHint));
}

void TCheckBox::setShowHint(bool on)
{
    m_showHint = on;
    setToolTip(hintToolTip(m_hint, m_showHint));
}
