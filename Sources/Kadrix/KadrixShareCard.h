#pragma once

#include "ShareCard.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QuilloStats;

// The numbers of Kadrix's share row: this week's pasted screenshots.
class KadrixShareCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // "This week" (or "So far"), the count, "screenshot pasted" or "screenshots pasted".
    Q_INVOKABLE ShareCardContent weekly(QuilloStats *stats) const;
};
