// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/alignlayout.h"

#include <QWidget>
#include <QWidgetItem>

AlignLayout::AlignLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

AlignLayout::~AlignLayout()
{
    // The layout owns its items but not their widgets, which stay with their parent widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void AlignLayout::addAligned(QWidget *w, TAlign align)
{
    // Makes the control a child of the widget this layout manages. The position in m_entries is
    // the docking order.
    addChildWidget(w);
    m_entries.append({new QWidgetItem(w), align});
    invalidate();
}

void AlignLayout::insertAligned(int index, QWidget *w, TAlign align)
{
    addChildWidget(w);
    // An index out of range is moved to the nearer end. Controls placed earlier take their strip
    // first.
    m_entries.insert(qBound(0, index, int(m_entries.size())), {new QWidgetItem(w), align});
    invalidate();
}

TAlign AlignLayout::alignOf(const QWidget *w) const
{
    for (const Entry &e : m_entries) {
        if (e.item->widget() == w)
            return e.align;
    }
    // Also the answer for a widget this layout does not hold.
    return TAlign::alNone;
}

void AlignLayout::addItem(QLayoutItem *item)
{
    // Reached through QLayout's general interface, which carries no alignment, so the item takes
    // the free area.
    m_entries.append({item, TAlign::alClient});
}

QLayoutItem *AlignLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *AlignLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    // The caller now owns the item and has to delete it.
    return m_entries.takeAt(index).item;
}

int AlignLayout::count() const
{
    return int(m_entries.size());
}

// Each control cuts its strip from what the earlier ones left. In 100 by 100, a top control of 20
// and then a left one of 30 leave 70 by 80, with the left one 80 high; in the other order it would
// be 100 high.
void AlignLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    QRect free = contentsRect();
    for (const Entry &e : m_entries) {
        QWidget *w = e.item->widget();
        if (!w || w->isHidden())
            continue;
        // The docked dimension is the control's own size, kept within its limits.
        const int h = qBound(w->minimumHeight(), w->height(), w->maximumHeight());
        const int wd = qBound(w->minimumWidth(), w->width(), w->maximumWidth());
        switch (e.align) {
        case TAlign::alTop:
            w->setGeometry(free.left(), free.top(), free.width(), h);
            free.setTop(free.top() + h);
            break;
        case TAlign::alBottom:
            // QRect::bottom() is the last row inside, hence the + 1: with bottom 99 and a height
            // of 20 the control starts at 80 and bottom becomes 79.
            w->setGeometry(free.left(), free.bottom() + 1 - h, free.width(), h);
            free.setBottom(free.bottom() - h);
            break;
        case TAlign::alLeft:
            w->setGeometry(free.left(), free.top(), wd, free.height());
            free.setLeft(free.left() + wd);
            break;
        case TAlign::alRight:
            w->setGeometry(free.right() + 1 - wd, free.top(), wd, free.height());
            free.setRight(free.right() - wd);
            break;
        case TAlign::alClient:
            // Strips wider or higher than the rectangle leave a negative rest, which is cut to 0.
            // The free area is not reduced, so a second client control would cover the same place.
            w->setGeometry(free.left(), free.top(), qMax(0, free.width()), qMax(0, free.height()));
            break;
        case TAlign::alNone:
            break;
        }
    }
}

QSize AlignLayout::sizeHint() const
{
    return minimumSize();
}

QSize AlignLayout::minimumSize() const
{
    int w = 0;
    int h = 0;
    for (const Entry &e : m_entries) {
        const QWidget *c = e.item->widget();
        if (!c || c->isHidden())
            continue;
        // Adds up only the docked dimension; client controls and those without alignment ask for
        // no room.
        if (e.align == TAlign::alTop || e.align == TAlign::alBottom)
            h += c->minimumHeight();
        else if (e.align == TAlign::alLeft || e.align == TAlign::alRight)
            w += c->minimumWidth();
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

// The widget needs a parent already. The first call for that parent creates the layout, and the
// order of calls becomes the docking order.
void setAlign(QWidget *w, TAlign align)
{
    QWidget *parent = w->parentWidget();
    Q_ASSERT(parent);
    auto *layout = qobject_cast<AlignLayout *>(parent->layout());
    if (!layout)
        layout = new AlignLayout(parent);
    layout->addAligned(w, align);
}
