#pragma once

#include "ShareCard.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QuilloStats;

// The numbers of Labrio's share row: this week's renamed screenshots.
class LabrioShareCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // "This week" (or "So far"), the count, "screenshot renamed" or "screenshots renamed".
    Q_INVOKABLE ShareCardContent weekly(QuilloStats *stats) const;
};
