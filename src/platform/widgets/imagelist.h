// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QStringList>

// A fixed set of small pictures shared by several controls, addressed by index.
class TImageList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Width READ Width)
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(int Count READ Count)

public:
    explicit TImageList(QObject *parent = nullptr, int width = 16, int height = 16);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return int(m_images.size()); }

    // An empty path adds a blank picture.
    void addSvg(const QString &resourcePath);
    // A null icon for an index outside the list.
    QIcon icon(int index) const;
    QPixmap pixmap(int index) const;

private:
    int m_width;
    int m_height;
    QList<QPixmap> m_images;
};
