#pragma once

#include "LabrioTool.h"
#include "QuilloStats.h"
#include "ShotEngine.h"

#include <QtQml/qqml.h>

// Labrio's engine types as its views know them; made in C++ only.
struct LabrioToolForeign
{
    Q_GADGET
    QML_FOREIGN(LabrioTool)
    QML_NAMED_ELEMENT(LabrioTool)
    QML_UNCREATABLE("Made by the suite's factory")
};

struct ShotEngineForeign
{
    Q_GADGET
    QML_FOREIGN(ShotEngine)
    QML_NAMED_ELEMENT(ShotEngine)
    QML_UNCREATABLE("Made by the tool or the stand-alone app")
};

struct LabrioStatsForeign
{
    Q_GADGET
    QML_FOREIGN(QuilloStats)
    QML_NAMED_ELEMENT(QuilloStats)
    QML_UNCREATABLE("Made by the engine")
};
