#pragma once

#include "OlderApps.h"
#include "Suite.h"

#include <QtQml/qqmlregistration.h>

// The suite host's controllers as the panel's views know them; made in C++ only.
struct SuiteForeign
{
    Q_GADGET
    QML_FOREIGN(Suite)
    QML_NAMED_ELEMENT(Suite)
    QML_UNCREATABLE("Made by the application")
};

struct OlderAppsForeign
{
    Q_GADGET
    QML_FOREIGN(OlderApps)
    QML_NAMED_ELEMENT(OlderApps)
    QML_UNCREATABLE("Made by the application")
};
