#pragma once

#include "ShareCard.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QuilloStats;

// The numbers of Pristo's share row: this week's cleaned copies.
class PristoShareCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // "This week" (or "So far"), the count, "copy cleaned" or "copies cleaned".
    Q_INVOKABLE ShareCardContent weekly(QuilloStats *stats) const;
};
