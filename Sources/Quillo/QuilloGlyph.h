#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <utility>

// The suite's glyph, a leaf joined to a bar, drawn in code as a black-on-transparent template
// image that the tray tints; with a dot at its top right when a running tool needs the user.
class QuilloGlyph
{
public:
    QuilloGlyph() = delete;

    // The glyph `size` points high (size + 3 wide with the dot), drawn at `scale` pixels per
    // point. Cached per size, dot and scale; the same request gives the same image.
    static QImage image(qreal size, bool dot, qreal scale = 1.0);
    // The leaf and the bar fitted into `rect`.
    static std::pair<QPainterPath, QPainterPath> paths(const QRectF &rect);
    // The cache key of a request: "16.0-true".
    static QString cacheKey(qreal size, bool dot);

    // Appends a straight line towards `corner` that turns along an arc of `radius` tangent to
    // both the incoming edge and the edge from `corner` to `towards`.
    static void appendArc(QPainterPath &path, const QPointF &corner, const QPointF &towards, qreal radius);
};
