#pragma once

#include "ParlioTool.h"
#include "TalkEngine.h"

#include <QtQml/qqml.h>

// Parlio's engine types as its views know them; made in C++ only.
struct ParlioToolForeign
{
    Q_GADGET
    QML_FOREIGN(ParlioTool)
    QML_NAMED_ELEMENT(ParlioTool)
    QML_UNCREATABLE("Made by the suite's factory")
};

struct TalkEngineForeign
{
    Q_GADGET
    QML_FOREIGN(TalkEngine)
    QML_NAMED_ELEMENT(TalkEngine)
    QML_UNCREATABLE("Made by the tool or the stand-alone app")
};
