// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/imagelist.h"

#include <QPainter>
#include <QSvgRenderer>

// Renders SVG files once into pixmaps of one fixed size and hands them out by position.
TImageList::TImageList(QObject *parent, int width, int height)
    : QObject(parent)
    , m_width(width)
    , m_height(height)
{}

void TImageList::addSvg(const QString &resourcePath)
{
    QPixmap pm(m_width, m_height);
    // A new pixmap starts with undefined content, so the fill must come before any drawing.
    pm.fill(Qt::transparent);
    if (!resourcePath.isEmpty()) {
        QSvgRenderer renderer(resourcePath);
        QPainter painter(&pm);
        renderer.render(&painter);
    }
    // Blank pictures take a slot too, which keeps later indexes in step.
    m_images.append(pm);
}

QIcon TImageList::icon(int index) const
{
    if (index < 0 || index >= m_images.size())
        return {};
    return QIcon(m_images.at(index));
}

QPixmap TImageList::pixmap(int index) const
{
    if (index < 0 || index >= m_images.size())
        return {};
    return m_images.at(index);
}
