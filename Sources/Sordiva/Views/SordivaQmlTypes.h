#pragma once

#include "MuteEngine.h"
#include "SordivaTool.h"

#include <QtQml/qqml.h>

// Sordiva's engine types as its views know them; made in C++ only.
struct SordivaToolForeign
{
    Q_GADGET
    QML_FOREIGN(SordivaTool)
    QML_NAMED_ELEMENT(SordivaTool)
    QML_UNCREATABLE("Made by the suite's factory")
};

struct MuteEngineForeign
{
    Q_GADGET
    QML_FOREIGN(MuteEngine)
    QML_NAMED_ELEMENT(MuteEngine)
    QML_UNCREATABLE("Made by the tool or the stand-alone app")
};
