#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The display face, Bricolage Grotesque, for headers and big numbers. The files are registered
// once at start; a request the face cannot serve falls back to the semibold system font. Qt 6.4
// cannot set variation axes, so the app carries static SemiBold and Bold faces and the weight
// picks one.
class QuilloFont : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static const QString family;

    using QObject::QObject;
    static QuilloFont *create(QQmlEngine *, QJSEngine *) { return new QuilloFont; }

    // Registers every .ttf and .otf file directly inside the folder (a resource folder works).
    // Returns how many registered.
    static int registerDirectory(const QString &directory);

    // The display face at `size` (design points, drawn as pixels); `weight` is a CSS-style
    // weight (600 semibold).
    Q_INVOKABLE static QFont display(qreal size, int weight = 600);
    // Whether display() gives the display face rather than the fallback.
    static bool isAvailable();
    // The cache key of a request: "16.0-600.0".
    static QString cacheKey(qreal size, qreal weight);
};
