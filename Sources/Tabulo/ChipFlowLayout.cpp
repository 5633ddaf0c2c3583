/*
 * Wraps children into rows and positions them, with the wrapping decided in one place: arrange
 * splits the sizes into rows, and sizeThatFits and place both call it, so the measured height and
 * the corners come from the same rule. updatePolish gathers the visible children, measures,
 * places, then reports the implicit size. The three static functions work on plain numbers and
 * touch no item.
 */
#include "ChipFlowLayout.h"

#include <algorithm>
#include <limits>

QList<ChipFlowLayout::Row> ChipFlowLayout::arrange(qreal width, const QList<QSizeF> &sizes, qreal spacing)
{
    QList<Row> rows;
    Row current;
    qreal x = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        const qreal w = sizes[i].width();
        qreal gap = 0;
        // A row's first child skips the width test, so an oversized one does not leave an empty
        // row before it. With width 100, spacing 6 and children 40, 40 and 30 wide, the second
        // ends at 86 and stays; the third would end at 122 and opens a new row.
        if (!current.indices.isEmpty()) {
            // Strict: a child that makes the row exactly `width` wide stays on it.
            if (x + spacing + w > width) {
                current.width = x;
                rows << current;
                current = Row{{}, current.y + current.height + spacing, 0, 0};
                x = 0;
            } else {
                gap = spacing;
            }
        }
        current.height = std::max(current.height, sizes[i].height());
        current.indices << i;
        x += w + gap;
    }
    if (sizes.isEmpty())
        return rows;
    // The loop stores a row when the next one opens, so the last row is still pending here.
    current.width = x;
    rows << current;
    return rows;
}

QSizeF ChipFlowLayout::sizeThatFits(std::optional<qreal> proposedWidth, const QList<QSizeF> &sizes, qreal spacing)
{
    const QList<Row> rows = arrange(proposedWidth.value_or(std::numeric_limits<qreal>::infinity()), sizes, spacing);
    const qreal height = rows.isEmpty() ? 0 : rows.constLast().y + rows.constLast().height;
    if (proposedWidth)
        return {*proposedWidth, height};
    qreal widest = 0;
    for (const Row &row : rows)
        widest = std::max(widest, row.width);
    return {widest, height};
}

QList<QPointF> ChipFlowLayout::place(const QRectF &bounds, const QList<QSizeF> &sizes, qreal spacing)
{
    QList<QPointF> positions(sizes.size());
    for (const Row &row : arrange(bounds.width(), sizes, spacing)) {
        qreal x = bounds.x();
        for (int index : row.indices) {
            positions[index] = QPointF(x, bounds.y() + row.y);
            x += sizes[index].width() + spacing;
        }
    }
    return positions;
}

ChipFlowLayout::ChipFlowLayout(QQuickItem *parent) : FlowLayout(parent)
{
    setSpacing(6);
}

void ChipFlowLayout::updatePolish()
{
    QList<QQuickItem *> children;
    QList<QSizeF> sizes;
    for (QQuickItem *child : childItems()) {
        if (!child->isVisible())
            continue;
        // Both lists skip hidden children together, so one index serves an item, its size and its
        // position.
        children << child;
        sizes << QSizeF(child->implicitWidth(), child->implicitHeight());
    }
    // Until the layout is given a width, it asks for one row.
    const std::optional<qreal> proposed = width() > 0 ? std::optional<qreal>(width()) : std::nullopt;
    const QSizeF size = sizeThatFits(proposed, sizes, spacing());
    const QList<QPointF> positions = place(QRectF(0, 0, proposed.value_or(size.width()), size.height()), sizes, spacing());
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setPosition(positions[i]);
        children[i]->setSize(sizes[i]);
    }
    setImplicitHeight(size.height());
    if (!proposed)
        setImplicitWidth(size.width());
}
