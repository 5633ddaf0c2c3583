/*
 * Draws the suite's glyph as a black, transparent-backed template and caches it by size, dot and
 * scale. The outlines are given as corners in fixed design coordinates, mapped into the target
 * rectangle and rounded one by one into painter paths. The image step fills the bar, clears a gap
 * around the leaf, fills the leaf, and does the same for the optional dot, so later shapes stand
 * apart from earlier ones.
 */
#include "QuilloGlyph.h"

#include <QHash>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {
// A corner to round: its point, the point the outline heads for next, and the radius in design
// units.
struct Corner
{
    QPointF at;
    QPointF towards;
    qreal radius;
};

// The start must lie on a straight part of the outline, because closing the path draws a line back
// to it. Points go through map, but radii need scale separately.
QPainterPath shape(const QPointF &start, const std::initializer_list<Corner> &corners,
                   const std::function<QPointF(QPointF)> &map, qreal scale)
{
    QPainterPath path;
    path.moveTo(map(start));
    for (const Corner &c : corners)
        QuilloGlyph::appendArc(path, map(c.at), map(c.towards), c.radius * scale);
    path.closeSubpath();
    return path;
}
}

QString QuilloGlyph::cacheKey(qreal size, bool dot)
{
    // Whole sizes get a decimal part: 16 without a dot gives "16.0-false", and 16.5 with one
    // "16.5-true".
    QString number = QString::number(size, 'g', 15);
    if (!number.contains(QLatin1Char('.')))
        number += QStringLiteral(".0");
    return number + (dot ? QStringLiteral("-true") : QStringLiteral("-false"));
}

void QuilloGlyph::appendArc(QPainterPath &path, const QPointF &corner, const QPointF &towards, qreal radius)
{
    // The incoming edge runs from the path's current position, so the path must already have a
    // starting point.
    const QPointF current = path.currentPosition();
    const QPointF a = current - corner;
    const QPointF b = towards - corner;
    const qreal la = std::hypot(a.x(), a.y());
    const qreal lb = std::hypot(b.x(), b.y());
    // A zero-length edge has no direction and would divide by zero below; the corner is then left
    // sharp.
    if (la == 0 || lb == 0 || radius <= 0) {
        path.lineTo(corner);
        return;
    }
    const QPointF ua = a / la;
    const QPointF ub = b / lb;
    // Rounding can push the product just past 1 or -1, where acos gives NaN.
    const qreal cosTheta = std::clamp(ua.x() * ub.x() + ua.y() * ub.y(), -1.0, 1.0);
    const qreal theta = std::acos(cosTheta); // angle between the two edges at the corner
    if (theta < 1e-9 || std::abs(theta - M_PI) < 1e-9) {
        path.lineTo(corner); // straight on: no turn to round
        return;
    }
    // The tangent points lie radius / tan(theta / 2) from the corner along each edge.
    const qreal distance = radius / std::tan(theta / 2);
    // At a right angle theta / 2 is 45 degrees and the tangent 1, so a radius of 22 starts the arc
    // 22 before the corner and ends it 22 after.
    const QPointF t1 = corner + ua * distance;
    const QPointF t2 = corner + ub * distance;
    // The centre is on the bisector, radius / sin(theta / 2) from the corner.
    QPointF bisector = ua + ub;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = corner + bisector * (radius / std::sin(theta / 2));

    path.lineTo(t1);
    // Qt measures arc angles counter-clockwise while y grows downwards, hence the negated y.
    const qreal startAngle = qRadiansToDegrees(std::atan2(-(t1.y() - centre.y()), t1.x() - centre.x()));
    qreal endAngle = qRadiansToDegrees(std::atan2(-(t2.y() - centre.y()), t2.x() - centre.x()));
    qreal sweep = endAngle - startAngle;
    // Takes the short way round: a difference of 270 becomes -90. Otherwise the arc would loop
    // around the outside.
    while (sweep > 180)
        sweep -= 360;
    while (sweep < -180)
        sweep += 360;
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), startAngle, sweep);
}

std::pair<QPainterPath, QPainterPath> QuilloGlyph::paths(const QRectF &rect)
{
    // The design box is 372 by 324, and the smaller ratio fits it without distortion. A 16 by
    // 13.44 rectangle gives about 0.0430 and 0.0415, so the height decides.
    const qreal s = std::min(rect.width() / 372.0, rect.height() / 324.0);
    // 186 and 162 are half the design box, so the spare space is split evenly on both sides.
    const qreal ox = rect.center().x() - 186 * s;
    const qreal oy = rect.center().y() - 162 * s;
    const auto map = [=](QPointF p) { return QPointF(ox + s * p.x(), oy + s * p.y()); };

    const QPainterPath leaf = shape({0, 60},
                                    {{{0, 0}, {84, 0}, 22},
                                     {{168, 0}, {168, 118}, 78},
                                     {{168, 118}, {0, 118}, 8},
                                     {{0, 118}, {0, 0}, 22}},
                                    map, s);
    const QPainterPath bar = shape({260, 12},
                                   {{{372, 12}, {372, 120}, 16},
                                    {{372, 120}, {248, 120}, 16},
                                    {{248, 120}, {248, 324}, 36},
                                    {{248, 324}, {148, 324}, 20},
                                    {{148, 324}, {148, 12}, 20},
                                    {{148, 12}, {372, 12}, 72}},
                                   map, s);
    return {leaf, bar};
}

QImage QuilloGlyph::image(qreal size, bool dot, qreal scale)
{
    // Entries are never removed, so each combination is drawn once and kept.
    static QHash<QString, QImage> cache;
    const QString key = cacheKey(size, dot) + QLatin1Char('@') + QString::number(scale);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    const qreal width = dot ? size + 3 : size;
    // Rounded up so no part is cut off: size 16 with a dot at scale 1.5 is 28.5 by 24, giving 29
    // by 24 pixels.
    QImage image(QSize(qCeil(width * scale), qCeil(size * scale)), QImage::Format_ARGB32_Premultiplied);
    // Lets the painter below work in unscaled units.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is cached and returned.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Leaves 8% free above and below, and uses size rather than width, so a dot does not move
        // the glyph.
        const auto [leaf, bar] = paths(QRectF(0, 0.08 * size, size, 0.84 * size));
        p.fillPath(bar, Qt::black);
        // Cut a band around the leaf where it meets the bar, then lay the leaf in it.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // Half the pen's width falls outside the leaf and becomes the gap: at size 16 the pen is
        // 1.44, the gap 0.72. The inner half is filled again with the leaf.
        p.strokePath(leaf, QPen(Qt::black, std::max(0.09 * size, 1.0)));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillPath(leaf, Qt::black);
        if (dot) {
            const qreal d = 0.42 * size;
            QPainterPath ring;
            // Cleared one unit larger than the dot on each side: at size 16 the dot is 6.72 across
            // and the clearing 8.72.
            ring.addEllipse(QRectF(width - d - 1, 0, d + 2, d + 2));
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillPath(ring, Qt::black);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            QPainterPath circle;
            circle.addEllipse(QRectF(width - d, 1, d, d));
            p.fillPath(circle, Qt::black);
        }
    }
    cache.insert(key, image);
    return image;
}
