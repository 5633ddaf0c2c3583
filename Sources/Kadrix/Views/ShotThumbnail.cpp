/*
 * Paints a thumbnail or a flat colour inside a rounded clip. Each setter ignores an unchanged
 * value, otherwise it stores it, schedules a repaint and emits the one signal the three properties
 * share.
 */
#include "ShotThumbnail.h"

#include <QPainter>
#include <QPainterPath>

ShotThumbnail::ShotThumbnail(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ShotThumbnail::setImage(const QImage &image)
{
    if (image == m_image)
        return;
    m_image = image;
    update();
    Q_EMIT imageChanged();
}

void ShotThumbnail::setPlaceholder(const QColor &color)
{
    if (color == m_placeholder)
        return;
    m_placeholder = color;
    update();
    Q_EMIT imageChanged();
}

void ShotThumbnail::setRadius(qreal radius)
{
    // The comparison is relative, so when either radius is 0 only an exact 0 counts as equal.
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    update();
    Q_EMIT imageChanged();
}

void ShotThumbnail::paint(QPainter *painter)
{
    const QRectF box = boundingRect();
    if (box.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    painter->setClipPath(shape);
    if (m_image.isNull()) {
        painter->fillRect(box, m_placeholder);
        return;
    }
    // Scaled to fill: the side that overflows is cut equally on both ends.
    const QSizeF filled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // A 1440x900 image in a 160x90 box scales to 160x100, so the target starts at y = -5 and the
    // clip drops 5 from the top and bottom.
    const QRectF target(box.center().x() - filled.width() / 2, box.center().y() - filled.height() / 2, filled.width(),
                        filled.height());
    painter->drawImage(target, m_image);
}
