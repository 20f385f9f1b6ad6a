// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/imagelist.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractButton;

// One page: the parent of the page's controls, shown below its header while the page is open.
class TAccordionItem : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE setImageIndex)
    Q_PROPERTY(QString Hint READ Hint WRITE setHint)
    Q_PROPERTY(int PreferredHeight READ PreferredHeight WRITE setPreferredHeight)

public:
    explicit TAccordionItem(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);
    QString Hint() const { return m_hint; }
    void setHint(const QString &hint);
    int PreferredHeight() const { return m_preferredHeight; }
    void setPreferredHeight(int height);

signals:
    // For the accordion: the header or the page height needs redoing.
    void headerChanged();
    void heightChanged();

private:
    QString m_caption;
    int m_imageIndex = -1;
    QString m_hint;
    int m_preferredHeight = 250;
};

// A vertical stack of pages of which at most one is open.
class TECAccordion : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex NOTIFY ItemIndexChanged)
    Q_PROPERTY(TImageList *Images READ Images WRITE setImages)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE setShowHint)

public:
    explicit TECAccordion(QWidget *parent = nullptr);

    // -1 for no open page; an index outside -1..count()-1 is ignored.
    int ItemIndex() const { return m_itemIndex; }
    void setItemIndex(int index);
    TImageList *Images() const { return m_images; }
    void setImages(TImageList *images);
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool show);

    TAccordionItem *AddItem(const QString &objectName);
    void addItem(TAccordionItem *item);
    QList<TAccordionItem *> Items() const;
    int count() const { return int(m_pages.size()); }
    QAbstractButton *header(int index) const;

    QSize sizeHint() const override;

signals:
    void ItemIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void headerClicked(QAbstractButton *header);
    void refreshHeader(TAccordionItem *item);
    void relayout();
    int headerHeight() const;

    struct Page
    {
        TAccordionItem *item = nullptr;
        // Kept apart so a page can be recognised while it is being destroyed.
        QObject *object = nullptr;
        QAbstractButton *header = nullptr;
    };
    QList<Page> m_pages;
    int m_itemIndex = -1;
    QPointer<TImageList> m_images;
    bool m_showHint = false;
};
