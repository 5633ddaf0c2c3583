#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A screenshot's thumbnail scaled to fill the item (the overflow cut off) inside a rounded
// rectangle, or a grey placeholder while there is none. It draws what it is given and never
// opens the file.
class ShotThumbnail : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged FINAL)
    Q_PROPERTY(QColor placeholder READ placeholder WRITE setPlaceholder NOTIFY imageChanged FINAL)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY imageChanged FINAL)

public:
    explicit ShotThumbnail(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QColor placeholder() const { return m_placeholder; }
    void setPlaceholder(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool hasImage() const { return !m_image.isNull(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();

private:
    QImage m_image;
    QColor m_placeholder = QColor(128, 128, 128, 38);
    qreal m_radius = 6;
};
