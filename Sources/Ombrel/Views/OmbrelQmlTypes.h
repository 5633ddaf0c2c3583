#pragma once

#include "Guardian.h"
#include "MaskedPaste.h"
#include "OmbrelTool.h"

#include <QtQml/qqml.h>

// Veilo's engine types as its views know them; made in C++ only.
struct OmbrelToolForeign
{
    Q_GADGET
    QML_FOREIGN(OmbrelTool)
    QML_NAMED_ELEMENT(OmbrelTool)
    QML_UNCREATABLE("Made by the suite's factory")
};

struct GuardianForeign
{
    Q_GADGET
    QML_FOREIGN(Guardian)
    QML_NAMED_ELEMENT(Guardian)
    QML_UNCREATABLE("Made by the tool or the stand-alone app")
};

struct MaskedPasteForeign
{
    Q_GADGET
    QML_FOREIGN(MaskedPaste)
    QML_VALUE_TYPE(maskedPaste)
};
