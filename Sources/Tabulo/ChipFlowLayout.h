#pragma once

#include "FlowLayout.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The rules editor's layout of file-type chips: children left to right in their order, a new row
// whenever the next child would pass the width, like words in a paragraph. Rows are flush left and
// a row's children share its top edge; `spacing` is the gap within a row and between rows. It
// follows its children as the kit's flow layout does, and arranges them by rules of its own (the
// kit's layout aligns a line's children on its bottom and spaces lines apart by `lineSpacing`).
class ChipFlowLayout : public FlowLayout
{
    Q_OBJECT
    QML_ELEMENT

public:
    struct Row
    {
        QList<int> indices; // positions of the row's children, ascending
        qreal y = 0;        // top of the row
        qreal width = 0;    // the children's widths and the gaps between them
        qreal height = 0;   // the tallest child
        friend bool operator==(const Row &, const Row &) = default;
    };

    // The rows for children of these ideal sizes in `width` (infinite: one row). A child wider
    // than `width` gets a row of its own, at its own width.
    static QList<Row> arrange(qreal width, const QList<QSizeF> &sizes, qreal spacing);
    // The proposed width whenever there is one, else the widest row; the last row's bottom.
    static QSizeF sizeThatFits(std::optional<qreal> proposedWidth, const QList<QSizeF> &sizes, qreal spacing);
    // The top-left corner of every child, arranged for the width of `bounds`.
    static QList<QPointF> place(const QRectF &bounds, const QList<QSizeF> &sizes, qreal spacing);

    explicit ChipFlowLayout(QQuickItem *parent = nullptr);

protected:
    void updatePolish() override;
};
