/*
 * Draws the shared black glyph in a chosen colour. Each setter ignores an unchanged value, then
 * schedules a repaint and signals; painting fetches the glyph at the window's resolution and tints
 * it.
 */
#include "GlyphImage.h"

#include "QuilloGlyph.h"

#include <QPainter>
#include <QQuickWindow>

GlyphImage::GlyphImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    updateSize();
}

QImage GlyphImage::tinted(qreal size, bool dot, const QColor &color, qreal scale)
{
    // The fill below goes into a separate copy, so the cached template stays black.
    QImage image = QuilloGlyph::image(size, dot, scale).copy();
    QPainter p(&image);
    // SourceIn keeps the glyph's alpha and replaces its colour, so transparent pixels stay
    // transparent under the full-size fill.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), color);
    return image;
}

void GlyphImage::updateSize()
{
    // The dot adds 3 units of width, as in QuilloGlyph::image: size 16 gives 19 by 16.
    setImplicitSize(m_dot ? m_size + 3 : m_size, m_size);
    update();
}

void GlyphImage::setSize(qreal size)
{
    if (m_size == size)
        return;
    m_size = size;
    updateSize();
    Q_EMIT changed();
}

void GlyphImage::setDot(bool dot)
{
    if (m_dot == dot)
        return;
    m_dot = dot;
    updateSize();
    Q_EMIT changed();
}

void GlyphImage::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    Q_EMIT changed();
}

void GlyphImage::paint(QPainter *painter)
{
    // Twice the window's pixel ratio, so the glyph is drawn finer than the screen and scaled down;
    // 2 stands in while the item has no window.
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() * 2 : 2;
    painter->drawImage(QRectF(0, 0, implicitWidth(), implicitHeight()), tinted(m_size, m_dot, m_color, scale));
}
