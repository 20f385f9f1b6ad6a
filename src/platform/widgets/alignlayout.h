// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLayout>
#include <QList>

class QWidget;

// Docks a control to an edge of its parent or lets it fill what is left, in the
// order the controls were added; alNone controls keep the geometry they were given.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class AlignLayout final : public QLayout
{
    Q_OBJECT

public:
    explicit AlignLayout(QWidget *parent);
    ~AlignLayout() override;

    void addAligned(QWidget *w, TAlign align);
    // As addAligned, but laid out before the control now at `index` (e.g. a bar below a
    // control that fills the rest).
    void insertAligned(int index, QWidget *w, TAlign align);
    TAlign alignOf(const QWidget *w) const;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    struct Entry
    {
        QLayoutItem *item;
        TAlign align;
    };
    QList<Entry> m_entries;
};

// Lays `w` out in its parent's AlignLayout, creating that layout on first use.
void setAlign(QWidget *w, TAlign align);
