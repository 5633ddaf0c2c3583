#pragma once

#include "CueEngine.h"
#include "PlaudaParts.h"
#include "PlaudaTool.h"

#include <QtQml/qqml.h>

// Tappora's engine types as its views know them; made in C++ only.
struct PlaudaToolForeign
{
    Q_GADGET
    QML_FOREIGN(PlaudaTool)
    QML_NAMED_ELEMENT(PlaudaTool)
    QML_UNCREATABLE("Made by the suite's factory")
};

struct CueEngineForeign
{
    Q_GADGET
    QML_FOREIGN(CueEngine)
    QML_NAMED_ELEMENT(CueEngine)
    QML_UNCREATABLE("Made by the tool or the stand-alone app")
};
