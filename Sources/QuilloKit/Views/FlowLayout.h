#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>

#include <optional>

// Lays its children out left to right, wrapping onto further lines like words in a paragraph;
// children keep their implicit size and sit on the bottom of their line, or on its top with
// `alignment: Qt.AlignTop`.
class FlowLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY changed FINAL)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY changed FINAL)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment NOTIFY changed FINAL)

public:
    struct Arrangement
    {
        QSizeF size;
        QList<QPointF> positions; // top-left corner of each child
    };

    // The whole layout for children of these ideal sizes; without a width, one line. A child
    // wider than `width` gets a line of its own, at its own width.
    static Arrangement arrange(std::optional<qreal> width, const QList<QSizeF> &sizes, qreal spacing,
                               qreal lineSpacing, Qt::Alignment alignment = Qt::AlignBottom);

    explicit FlowLayout(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal lineSpacing);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

Q_SIGNALS:
    void changed();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void watch(QQuickItem *child);

    qreal m_spacing = 8;
    qreal m_lineSpacing = 6;
    Qt::Alignment m_alignment = Qt::AlignBottom;
};
