/*
 * Breaks a list of child sizes into lines and turns the lines into positions, first as plain
 * arithmetic in arrange(), then on the real items in updatePolish(). Setters, child signals and
 * width changes do no layout themselves: they call polish(), so several changes before a frame end
 * in one pass. That pass sets the children's position and size and reports the space needed as the
 * implicit size.
 */
#include "FlowLayout.h"

#include <limits>

namespace {
// One row of the result: `indices` point into the caller's list of sizes, and `width` counts the
// spacing between children but none after the last.
struct Line
{
    QList<int> indices;
    qreal width = 0;
    qreal height = 0;
};

// Fills each line before starting the next. At width 100 and spacing 8, children 40, 40 and 30
// wide give a first line of 88; the third would need 126, so it starts a second line.
QList<Line> lines(qreal width, const QList<QSizeF> &sizes, qreal spacing)
{
    // Starts with one empty line so that out.last() is valid at once; an empty list of sizes
    // therefore yields one line of no height.
    QList<Line> out{Line{}};
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF child = sizes[i];
        // Strict: a child that makes the line exactly `width` wide stays on it.
        if (!out.last().indices.isEmpty() && width < child.width() + spacing + out.last().width)
            out.append(Line{});
        Line &current = out.last();
        current.width = current.indices.isEmpty() ? child.width() : current.width + spacing + child.width();
        current.height = std::max(current.height, child.height());
        current.indices.append(i);
    }
    return out;
}
}

FlowLayout::Arrangement FlowLayout::arrange(std::optional<qreal> width, const QList<QSizeF> &sizes, qreal spacing,
                                            qreal lineSpacing, Qt::Alignment alignment)
{
    const bool onTop = alignment.testFlag(Qt::AlignTop);
    // An infinite width is never exceeded, which keeps all children on one line.
    const QList<Line> rows = lines(width.value_or(std::numeric_limits<qreal>::infinity()), sizes, spacing);
    Arrangement result;
    result.positions.resize(sizes.size());
    qreal top = 0;
    qreal widest = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const Line &row = rows[r];
        qreal x = 0;
        for (int index : row.indices) {
            result.positions[index] = QPointF(x, onTop ? top : top + row.height - sizes[index].height());
            x += sizes[index].width() + spacing;
        }
        widest = std::max(widest, row.width);
        // The gap goes between lines, not after the last: heights 20 and 16 with a gap of 6 make
        // 42.
        top += row.height + (r + 1 < rows.size() ? lineSpacing : 0);
    }
    result.size = QSizeF(width.value_or(widest), top);
    return result;
}

FlowLayout::FlowLayout(QQuickItem *parent) : QQuickItem(parent) {}

void FlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    polish();
    Q_EMIT changed();
}

void FlowLayout::setLineSpacing(qreal lineSpacing)
{
    if (qFuzzyCompare(m_lineSpacing, lineSpacing))
        return;
    m_lineSpacing = lineSpacing;
    polish();
    Q_EMIT changed();
}

void FlowLayout::setAlignment(Qt::Alignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    polish();
    Q_EMIT changed();
}

// Follows the implicit size, not width or height: updatePolish() sets those itself and would
// otherwise ask for another pass.
void FlowLayout::watch(QQuickItem *child)
{
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Without this, a child moved to another parent would keep triggering layouts here.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A new height alone cannot change where lines break.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FlowLayout::updatePolish()
{
    QList<QQuickItem *> children;
    QList<QSizeF> sizes;
    for (QQuickItem *child : childItems()) {
        if (!child->isVisible())
            continue;
        children << child;
        sizes << QSizeF(child->implicitWidth(), child->implicitHeight());
    }
    // A width of zero counts as not given, so the implicit width becomes that of a single line.
    const std::optional<qreal> available = width() > 0 ? std::optional<qreal>(width()) : std::nullopt;
    const Arrangement arrangement = arrange(available, sizes, m_spacing, m_lineSpacing, m_alignment);
    for (int i = 0; i < children.size(); ++i) {
        children[i]->setPosition(arrangement.positions[i]);
        children[i]->setSize(sizes[i]);
    }
    setImplicitSize(arrangement.size.width(), arrangement.size.height());
}
