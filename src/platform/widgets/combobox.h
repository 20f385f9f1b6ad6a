// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QStringList>

// A pick-only list. Its change event is every user pick, also of the item already shown;
// code never raises it.
class TComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex)
    Q_PROPERTY(QStringList Items READ Items WRITE setItems)
    Q_PROPERTY(QString Text READ currentText)
    Q_PROPERTY(int DropDownCount READ maxVisibleItems WRITE setMaxVisibleItems)
    Q_PROPERTY(bool AutoComplete READ AutoComplete WRITE setAutoComplete)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)

public:
    explicit TComboBox(QWidget *parent = nullptr);

    int ItemIndex() const { return currentIndex(); }
    // An index outside -1 .. count-1 leaves the selection as it is.
    void setItemIndex(int index);
    QStringList Items() const;
    // Replaces the items and leaves no selection, without a change event.
    void setItems(const QStringList &items);
    // Inert: held for the layout only; the lists take no typed text to complete.
    bool AutoComplete() const { return m_autoComplete; }
    void setAutoComplete(bool on) { m_autoComplete = on; }

    void showPopup() override;

protected:
    void wheelEvent(QWheelEvent *event) override;

signals:
    void OnChange(QObject *sender);
    // Raised before the list opens, so a handler can refill it.
    void OnDropDown(QObject *sender);

private:
    bool m_autoComplete = false;
};
