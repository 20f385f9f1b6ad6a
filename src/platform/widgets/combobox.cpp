// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/combobox.h"

#include <QAccessibleWidget>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace {

// Qt names a selector by the item it shows on Linux; a screen reader should hear what the
// selector is for (its accessible name) and the item as its value.
class AccessibleComboBox final : public QAccessibleWidget
{
public:
    explicit AccessibleComboBox(QComboBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        // Marks activated as the signal through which the box controls other objects, so Qt can
        // report what is connected to it as a relation.
        addControllingSignal(QStringLiteral("activated(int)"));
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *box = static_cast<const QComboBox *>(object());
        if (t == QAccessible::Value || (t == QAccessible::Name && box->accessibleName().isEmpty()))
            return box->currentText();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    // Press and show-menu both open the list. showPopup is virtual, so OnDropDown is raised here
    // too.
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            static_cast<QComboBox *>(object())->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Returning null leaves the object to the other factories. The cast holds because TComboBox
// derives from QComboBox.
QAccessibleInterface *comboBoxAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TComboBox") && object && object->isWidgetType())
        return new AccessibleComboBox(static_cast<QComboBox *>(object));
    return nullptr;
}

} // namespace

TComboBox::TComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The static initialiser runs once per process, so the factory is not installed again for
    // every box.
    static const bool accessible = (QAccessible::installFactory(comboBoxAccessible), true);
    Q_UNUSED(accessible);
    setEditable(false);
    // An unfocused box must not change under the mouse wheel.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, [this] { emit OnChange(this); });
}

void TComboBox::setItemIndex(int index)
{
    if (index < -1 || index >= count())
        return;
    // Blocks every signal of the box, Qt's own currentIndexChanged included, until the method
    // returns.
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
    // Qt selects the first item when an empty box is filled, so the selection has to be cleared
    // afterwards.
    setCurrentIndex(-1);
}

void TComboBox::showPopup()
{
    // Must precede the base call: a directly connected handler has then refilled the items before
    // the list is built.
    emit OnDropDown(this);
    QComboBox::showPopup();
}

void TComboBox::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        // An ignored wheel event travels on to the parent, so a surrounding scroll area still
        // scrolls.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
