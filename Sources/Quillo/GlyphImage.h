/*
 * Declares a painted Qt Quick item whose size, dot and colour are bindable properties, and whose
 * tinting can also be used without an item.
 */
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The suite's glyph in a view, tinted.
class GlyphImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY changed FINAL)
    Q_PROPERTY(bool dot READ dot WRITE setDot NOTIFY changed FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)

public:
    explicit GlyphImage(QQuickItem *parent = nullptr);

    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool dot() const { return m_dot; }
    void setDot(bool dot);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

    // The template glyph filled with `color`.
    static QImage tinted(qreal size, bool dot, const QColor &color, qreal scale);

Q_SIGNALS:
    // Shared by the three properties, so a change to one makes bindings on the others evaluate
    // again as well.
    void changed();

private:
    // Derives the implicit size from m_size and m_dot and asks for a repaint; a new colour needs
    // the repaint alone.
    void updateSize();

    qreal m_size = 16;
    bool m_dot = false;
    QColor m_color = Qt::black;
};
