// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/pagecontrol.h"

#include "platform/widgets/hint.h"
#include "platform/widgets/imagelist.h"

// Ties tab pages to the tab widget that holds them. A page stores its caption, picture index and
// hint, and each setter looks up the parent chain for the page control, whose refreshTab() copies
// them to the tab. A page set up before it is added finds no control, so addPage() does that copy
// itself. OnShow is raised for the current page at the first show and for page changes after it.
TTabSheet::TTabSheet(QWidget *parent)
    : QWidget(parent)
{}

void TTabSheet::setCaption(const QString &c)
{
    m_caption = c;
    updateTab();
}

void TTabSheet::setImageIndex(int i)
{
    m_imageIndex = i;
    updateTab();
}

void TTabSheet::setHint(const QString &h)
{
    m_hint = h;
    updateTab();
}

void TTabSheet::setShowHint(bool on)
{
    m_showHint = on;
    updateTab();
}

void TTabSheet::updateTab()
{
    // The tab widget re-parents pages into its stack.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *pc = qobject_cast<TPageControl *>(w)) {
            pc->refreshTab(this);
            return;
        }
    }
}

TPageControl::TPageControl(QWidget *parent)
    : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        // Adding the first page also raises this; only real page changes count.
        if (m_shown) {
            if (TTabSheet *p = page(index))
                emit p->OnShow(p);
        }
    });
}

void TPageControl::addPage(TTabSheet *p)
{
    addTab(p, p->Caption());
    refreshTab(p);
}

TTabSheet *TPageControl::page(int index) const
{
    // Null when the index is out of range or the tab holds some other kind of widget.
    return qobject_cast<TTabSheet *>(widget(index));
}

void TPageControl::setActivePage(TTabSheet *p)
{
    const int index = indexOf(p);
    // A page that is not in this control gives -1 and is ignored.
    if (index >= 0 && index != currentIndex())
        setCurrentIndex(index);
}

void TPageControl::setTabIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    setCurrentIndex(index);
}

void TPageControl::setShowHint(bool on)
{
    m_showHint = on;
    for (int i = 0; i < count(); ++i)
        refreshTab(page(i));
}

void TPageControl::refreshTab(TTabSheet *p)
{
    const int index = indexOf(p);
    if (index < 0)
        return;
    setTabText(index, p->Caption());
    setTabIcon(index, m_images ? m_images->icon(p->ImageIndex()) : QIcon());
    // The tip needs both flags: the control's and the page's own.
    setTabToolTip(index, hintToolTip(p->Hint(), m_showHint && p->ShowHint()));
}

void TPageControl::showEvent(QShowEvent *event)
{
    QTabWidget::showEvent(event);
    // Pages get show events again after un-minimising; only the first show counts.
    if (m_shown)
        return;
    // Set before OnShow is raised, so that a handler switching to another page gets that page's
    // OnShow as well.
    m_shown = true;
    if (TTabSheet *p = page(currentIndex()))
        emit p->OnShow(p);
}
