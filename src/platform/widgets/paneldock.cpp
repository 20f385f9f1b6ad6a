// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/alignlayout.h"
#include "platform/widgets/controls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMouseEvent>

namespace {

// The window a terminal floats in. Closing it puts the panel back, so none gets lost.
class FloatingDock final : public QWidget
{
public:
    FloatingDock(TPanel *panel, QWidget *owner)
        : QWidget(owner, Qt::Window)
        , m_panel(panel)
    {
        // Closing deletes this window together with the children it still has, which is why
        // closeEvent docks the panel before accepting.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(panel->Caption());
    }

    TPanel *panel() const { return m_panel; }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // By now the panel may have been deleted or moved to another window; only one still in
        // this window is docked.
        if (m_panel && m_panel->window() == this)
            m_panel->ManualDock(m_home);
        event->accept();
    }

public:
    QPointer<TPanel> m_home;

private:
    QPointer<TPanel> m_panel;
};

FloatingDock *floatingDockOf(const QWidget *w)
{
    // window() climbs to the top-level ancestor, so a panel nested at any depth counts. The class
    // has no Q_OBJECT, so qobject_cast could not be used here.
    return dynamic_cast<FloatingDock *>(w->window());
}

} // namespace

bool TPanel::Floating() const
{
    return floatingDockOf(this) != nullptr;
}

void TPanel::ManualDock(TPanel *site)
{
    if (!site)
        return;
    // Looked up before setParent, since afterwards window() no longer leads to the floating
    // window.
    QWidget *oldWindow = floatingDockOf(this);
    setParent(site);
    setAlign(this, TAlign::alClient);
    // setParent hides a widget, so it has to be shown again in its new place.
    show();
    if (site->layout())
        site->layout()->setGeometry(site->contentsRect());
    m_homeSite = site;
    if (oldWindow) {
        // This can run inside that window's own closeEvent, so it is hidden now and deleted only
        // once control is back in the event loop.
        oldWindow->hide();
        oldWindow->deleteLater();
    }
}

void TPanel::ManualFloat(const QPoint &globalPos)
{
    if (FloatingDock *dock = floatingDockOf(this)) {
        dock->move(globalPos);
        return;
    }
    // Normally set by the last ManualDock; a panel never docked that way takes its current parent
    // as home.
    if (!m_homeSite)
        m_homeSite = qobject_cast<TPanel *>(parentWidget());
    const QSize keep = size();
    auto *dock = new FloatingDock(this, window());
    dock->m_home = m_homeSite;
    setParent(dock);
    setAlign(this, TAlign::alClient);
    dock->resize(keep);
    dock->move(globalPos);
    dock->show();
    show();
}

bool TPanel::acceptsDock(TPanel *source, const QPoint &pos, TDragState state)
{
    bool accept = false;
    if (m_dockSite)
        emit OnDockOver(this, source, pos.x(), pos.y(), state, accept);
    return accept;
}

TPanel *TPanel::dockSiteAt(const QPoint &globalPos)
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops) {
        // The window a dragged terminal floats in is never its own target.
        if (!top->isVisible() || dynamic_cast<FloatingDock *>(top))
            continue;
        const QPoint local = top->mapFromGlobal(globalPos);
        if (!top->rect().contains(local))
            continue;
        // childAt gives the innermost child, and the climb from it finds the nearest enclosing
        // dock site. Without a child there, the next window is tried.
        QWidget *w = top->childAt(local);
        for (; w; w = w->parentWidget()) {
            auto *panel = qobject_cast<TPanel *>(w);
            if (panel && panel->DockSite())
                return panel;
        }
    }
    return nullptr;
}

void TPanel::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->position().toPoint();
}

void TPanel::mouseMoveEvent(QMouseEvent *event)
{
    QFrame::mouseMoveEvent(event);
    if (!m_pressed || !m_dragDock)
        return;
    const QPoint pos = event->position().toPoint();
    // With a drag distance of 10, a move of 6 across and 3 down (9) is still a click. Once begun,
    // a drag stays one even back near the press point.
    if (!m_dragging && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    const QPoint global = event->globalPosition().toPoint();
    TPanel *site = dockSiteAt(global);
    const bool accepted =
        site && site->acceptsDock(this, site->mapFromGlobal(global), TDragState::dsDragMove);
    setCursor(accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TPanel::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    // Without m_dragDock no drag ever begins, so a release inside the panel is a click however far
    // the mouse went.
    if (!m_dragging) {
        if (rect().contains(event->position().toPoint()))
            emit OnClick(this);
        return;
    }
    m_dragging = false;
    setCursor(Qt::DragMoveCursor);
    const QPoint global = event->globalPosition().toPoint();
    TPanel *site = dockSiteAt(global);
    // The site is asked again at the drop. Otherwise the panel floats with the grabbed point under
    // the mouse: pressed at (20, 10) and released at (500, 300), it moves to (480, 290).
    if (site && site->acceptsDock(this, site->mapFromGlobal(global), TDragState::dsDragMove))
        ManualDock(site);
    else
        ManualFloat(global - m_pressPos);
}
