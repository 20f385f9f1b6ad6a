// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/combobox.h"

#include <QSignalBlocker>
#include <QWheelEvent>

TComboBox::TComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    // An unfocused box must not change under the mouse wheel.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, [this] { emit OnChange(this); });
}

void TComboBox::setItemIndex(int index)
{
    if (index < -1 || index >= count())
        return;
    const QSignalBlocker block(this);
    setCurrentIndex(index);
}

QStringList TComboBox::Items() const
{
    QStringList items;
    items.reserve(count());
    for (int i = 0; i < count(); ++i)
        items.append(itemText(i));
    return items;
}

void TComboBox::setItems(const QStringList &items)
{
    const QSignalBlocker block(this);
    clear();
    addItems(items);
    setCurrentIndex(-1);
}

void TComboBox::showPopup()
{
    emit OnDropDown(this);
    QComboBox::showPopup();
}

void TComboBox::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
