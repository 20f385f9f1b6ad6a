// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ecaccordion.h"

#include "platform/widgets/hint.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// The caption is not the button text: a "&" in a device name must not become a shortcut.
class AccordionHeader final : public QAbstractButton
{
public:
    explicit AccordionHeader(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the header when the mouse enters or leaves, which the lighter face in
        // paintEvent relies on.
        setAttribute(Qt::WA_Hover);
    }

    void setContent(const QString &caption, const QPixmap &picture, bool open)
    {
        m_caption = caption;
        m_picture = picture;
        m_open = open;
        // Sets just the weight, so family and size still come from the parent.
        QFont bold;
        bold.setBold(open);
        setFont(bold);
        // The button text is empty, so a screen reader would have no name to read without this.
        setAccessibleName(caption);
        // The header class has no Q_OBJECT and so no translation context of its own; it borrows
        // the accordion's.
        setAccessibleDescription(open ? TECAccordion::tr("Open") : TECAccordion::tr("Closed"));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStyleOption opt;
        opt.initFrom(this);
        const QPalette &pal = opt.palette;
        QPainter p(this);

        QColor face = pal.color(QPalette::Button);
        if (isDown())
            face = face.darker(115);
        else if (underMouse())
            face = face.lighter(105);
        p.fillRect(rect(), face);
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(rect().bottomLeft(), rect().bottomRight());

        int x = 4;
        if (!m_picture.isNull()) {
            // Size in logical pixels: a 32-pixel picture with a device pixel ratio of 2 takes 16,
            // and the caption then starts at 4 + 16 + 4 = 24.
            const QSize size = m_picture.deviceIndependentSize().toSize();
            p.drawPixmap(x, (height() - size.height()) / 2, m_picture);
            x += size.width() + 4;
        }

        constexpr int glyph = 10;
        const int glyphLeft = width() - glyph - 6;
        // At width 150 the glyph starts at 134, which leaves a caption without a picture 134 - 4 -
        // 4 = 126. A very narrow header gets 0 instead of a negative width.
        const QRect textRect(x, 0, qMax(0, glyphLeft - 4 - x), height());
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(m_caption, Qt::ElideRight, textRect.width()));

        // A bold plus or minus rather than a font glyph, so it looks the same everywhere.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(pal.color(QPalette::ButtonText), 2, Qt::SolidLine, Qt::FlatCap));
        const QPointF c(glyphLeft + glyph / 2.0, height() / 2.0);
        p.drawLine(QPointF(c.x() - glyph / 2.0, c.y()), QPointF(c.x() + glyph / 2.0, c.y()));
        // The vertical stroke turns the minus of an open page into the plus of a closed one.
        if (!m_open)
            p.drawLine(QPointF(c.x(), c.y() - glyph / 2.0), QPointF(c.x(), c.y() + glyph / 2.0));

        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            // One row more is taken off at the bottom, so the focus frame stays clear of the
            // separator line.
            focus.rect = rect().adjusted(1, 1, -1, -2);
            focus.backgroundColor = face;
            p.setRenderHint(QPainter::Antialiasing, false);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        // The keypad modifier is not tested, so Enter on the number pad counts as unmodified.
        const bool modified =
            event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key == Qt::Key_Space && modified) {
            event->ignore();
            return;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !modified) {
            event->accept();
            // Repeats are accepted but do not click, otherwise holding the key would open and
            // close the page over and over.
            if (!event->isAutoRepeat())
                click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    QString m_caption;
    QPixmap m_picture;
    bool m_open = false;
};

} // namespace

TAccordionItem::TAccordionItem(QWidget *parent)
    : QWidget(parent)
{}

void TAccordionItem::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    setAccessibleName(caption);
    // addItem connects this signal to refreshHeader, which copies the caption, picture and hint to
    // the header.
    emit headerChanged();
}

void TAccordionItem::setImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    emit headerChanged();
}

void TAccordionItem::setHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    emit headerChanged();
}

void TAccordionItem::setPreferredHeight(int height)
{
    // Clamped before the comparison, so a negative height equals a stored 0 and emits nothing.
    // relayout needs a bound that is not below 0.
    height = qMax(0, height);
    if (height == m_preferredHeight)
        return;
    m_preferredHeight = height;
    emit heightChanged();
}

TECAccordion::TECAccordion(QWidget *parent)
    : QWidget(parent)
{}

void TECAccordion::setItemIndex(int index)
{
    if (index < -1 || index >= count() || index == m_itemIndex)
        return;
    const int old = m_itemIndex;
    // Has to change before the headers are refreshed, since refreshHeader compares against it to
    // tell open from closed. The signal comes last, when handlers find the new layout in place.
    m_itemIndex = index;
    if (old >= 0)
        refreshHeader(m_pages.at(old).item);
    if (index >= 0)
        refreshHeader(m_pages.at(index).item);
    relayout();
    emit ItemIndexChanged(index);
}

void TECAccordion::setImages(TImageList *images)
{
    m_images = images;
    // Every header holds its own pixmap, so a new list has to be pushed to all of them.
    for (const Page &page : std::as_const(m_pages))
        refreshHeader(page.item);
}

void TECAccordion::setShowHint(bool show)
{
    if (show == m_showHint)
        return;
    m_showHint = show;
    for (const Page &page : std::as_const(m_pages))
        refreshHeader(page.item);
}

TAccordionItem *TECAccordion::AddItem(const QString &objectName)
{
    // Created without a parent; addItem makes the accordion its parent and thereby its owner.
    auto *item = new TAccordionItem;
    item->setObjectName(objectName);
    addItem(item);
    return item;
}

void TECAccordion::addItem(TAccordionItem *item)
{
    if (!item)
        return;
    for (const Page &page : std::as_const(m_pages)) {
        if (page.item == item)
            return;
    }
    auto *header = new AccordionHeader(this);
    // Reparenting moves the page and its controls behind their header in the focus chain.
    item->setParent(nullptr);
    // setParent does nothing for the parent a widget already has, hence the detour through null.
    // Both calls must come before the page is appended, or the ChildRemoved event of an item
    // already in here would make childEvent drop it again.
    item->setParent(this);
    m_pages.append({item, item, header});

    // Captures the header and not its index, because indices shift when a page is removed.
    connect(header, &QAbstractButton::clicked, this, [this, header] { headerClicked(header); });
    connect(item, &TAccordionItem::headerChanged, this, [this, item] { refreshHeader(item); });
    connect(item, &TAccordionItem::heightChanged, this, &TECAccordion::relayout);
    refreshHeader(item);
    // A child added to a parent that is already visible stays hidden until shown, and relayout
    // shows pages but not headers.
    header->show();
    relayout();
}

QList<TAccordionItem *> TECAccordion::Items() const
{
    QList<TAccordionItem *> items;
    items.reserve(m_pages.size());
    for (const Page &page : m_pages)
        items.append(page.item);
    return items;
}

QAbstractButton *TECAccordion::header(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_pages.at(index).header;
}

QSize TECAccordion::sizeHint() const
{
    // Three headers of 24 and an open page that prefers 200 give 272.
    int h = count() * headerHeight();
    if (m_itemIndex >= 0)
        h += m_pages.at(m_itemIndex).item->PreferredHeight();
    return {150, h};
}

void TECAccordion::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void TECAccordion::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    if (event->type() != QEvent::ChildRemoved)
        return;
    // A page destroyed or taken away by its owner leaves the stack; the open index follows it.
    for (int i = 0; i < count(); ++i) {
        // The pointer is just compared, because a page being destroyed is no longer a complete
        // TAccordionItem at this point.
        if (m_pages.at(i).object != event->child())
            continue;
        // Deleting the header raises ChildRemoved again, but that nested call matches no page and
        // changes nothing.
        delete m_pages.at(i).header;
        m_pages.removeAt(i);
        if (m_itemIndex == i) {
            m_itemIndex = -1;
            emit ItemIndexChanged(-1);
        } else if (m_itemIndex > i) {
            // The same page stays open under a new number: with page 2 open, removing page 0 makes
            // it page 1.
            --m_itemIndex;
            emit ItemIndexChanged(m_itemIndex);
        }
        relayout();
        return;
    }
}

void TECAccordion::headerClicked(QAbstractButton *header)
{
    for (int i = 0; i < count(); ++i) {
        if (m_pages.at(i).header == header) {
            // Clicking the header of the open page closes it and leaves none open.
            setItemIndex(i == m_itemIndex ? -1 : i);
            return;
        }
    }
}

void TECAccordion::refreshHeader(TAccordionItem *item)
{
    for (int i = 0; i < count(); ++i) {
        const Page &page = m_pages.at(i);
        if (page.item != item)
            continue;
        const QPixmap picture = m_images ? m_images->pixmap(item->ImageIndex()) : QPixmap();
        // The cast holds because addItem creates every header as an AccordionHeader.
        static_cast<AccordionHeader *>(page.header)
            ->setContent(item->Caption(), picture, i == m_itemIndex);
        page.header->setToolTip(hintToolTip(item->Hint(), m_showHint));
        return;
    }
}

int TECAccordion::headerHeight() const
{
    // A font height of 15 gives the minimum of 24, one of 20 gives 28.
    return qMax(24, fontMetrics().height() + 8);
}

// Stacks the headers from the top, with the open page right below its own header and the other
// pages hidden. It runs after any change to the pages, the open index, a preferred height or the
// accordion's size.
void TECAccordion::relayout()
{
    const int hh = headerHeight();
    int y = 0;
    for (int i = 0; i < count(); ++i) {
        const Page &page = m_pages.at(i);
        page.header->setGeometry(0, y, width(), hh);
        y += hh;
        if (i != m_itemIndex) {
            page.item->hide();
            continue;
        }
        // The headers below the open page stay in view; the page gives up height first.
        const int below = (count() - 1 - i) * hh;
        // With height 300, four headers of 24 and page 1 open, y is 48 and below is 48, which
        // leaves 204: a page that prefers 250 gets 204, one that prefers 100 gets 100. If the
        // headers alone do not fit, the page gets 0.
        const int h = qBound(0, height() - y - below, page.item->PreferredHeight());
        page.item->setGeometry(0, y, width(), h);
        page.item->show();
        y += h;
    }
    // sizeHint depends on the page count and the open page, so a surrounding layout has to be told
    // to ask again.
    updateGeometry();
}
