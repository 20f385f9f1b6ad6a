// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/imagelist.h"

#include <QPointer>
#include <QTabWidget>

class TTabSheet : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE setImageIndex)
    Q_PROPERTY(QString Hint READ Hint WRITE setHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE setShowHint)

public:
    explicit TTabSheet(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &c);
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int i);
    QString Hint() const { return m_hint; }
    void setHint(const QString &h);
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool on);

signals:
    // The page has become the shown page of its page control.
    void OnShow(QObject *sender);

private:
    void updateTab();

    QString m_caption;
    int m_imageIndex = -1;
    QString m_hint;
    bool m_showHint = false;
};

class TPageControl : public QTabWidget
{
    Q_OBJECT
    Q_PROPERTY(int TabIndex READ TabIndex WRITE setTabIndex)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE setShowHint)
    Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE setParentShowHint)

public:
    explicit TPageControl(QWidget *parent = nullptr);

    void setImages(TImageList *images) { m_images = images; }
    TImageList *images() const { return m_images; }
    void addPage(TTabSheet *page);
    TTabSheet *page(int index) const;
    TTabSheet *ActivePage() const { return page(currentIndex()); }
    // Brings `page` to the front; a page already in front stays as it is.
    void setActivePage(TTabSheet *page);

    int TabIndex() const { return currentIndex(); }
    // A value outside the pages is ignored.
    void setTabIndex(int index);
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool on);
    // Inert: held for the layout only; ShowHint alone decides whether tabs show hints.
    bool ParentShowHint() const { return m_parentShowHint; }
    void setParentShowHint(bool on) { m_parentShowHint = on; }

    void refreshTab(TTabSheet *page);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<TImageList> m_images;
    bool m_showHint = true;
    bool m_parentShowHint = true;
    bool m_shown = false;
};
