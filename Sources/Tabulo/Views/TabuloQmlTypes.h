/*
 * Empty gadget structs register TabuloTool, DesktopCleaner and RuleStore with QML from outside
 * those classes, so QML code can name the types and use existing objects but gets an error on
 * trying to create one.
 */
#pragma once

#include "DesktopCleaner.h"
#include "RuleStore.h"
#include "TabuloTool.h"

#include <QtQml/qqmlregistration.h>

// Tabulo's engine types as its views know them; made in C++ only.
struct TabuloToolForeign
{
    Q_GADGET
    QML_FOREIGN(TabuloTool)
    QML_NAMED_ELEMENT(TabuloTool)
    QML_UNCREATABLE("Made by the suite's factory")
};

struct DesktopCleanerForeign
{
    Q_GADGET
    QML_FOREIGN(DesktopCleaner)
    QML_NAMED_ELEMENT(DesktopCleaner)
    QML_UNCREATABLE("Made by the tool or the stand-alone app")
};

struct RuleStoreForeign
{
    Q_GADGET
    QML_FOREIGN(RuleStore)
    QML_NAMED_ELEMENT(RuleStore)
    QML_UNCREATABLE("Made by the tool or the stand-alone app")
};
