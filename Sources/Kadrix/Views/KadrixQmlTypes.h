/*
 * Gives six C++ types their QML names from outside their own headers. Each struct holds no data
 * and only carries the macros that point at the foreign type. The five object types can be named
 * in QML for typed properties and enums, but creating one there fails with the given reason.
 */
#pragma once

#include "HotKeys.h"
#include "KadrixEngine.h"
#include "KadrixTool.h"
#include "Paster.h"
#include "QuilloStats.h"
#include "ScreenshotStore.h"

#include <QtQml/qqml.h>

// Kadrix's engine types as its views know them; made in C++ only.
struct KadrixToolForeign
{
    Q_GADGET
    QML_FOREIGN(KadrixTool)
    QML_NAMED_ELEMENT(KadrixTool)
    QML_UNCREATABLE("Made by the suite's factory")
};

struct KadrixEngineForeign
{
    Q_GADGET
    QML_FOREIGN(KadrixEngine)
    QML_NAMED_ELEMENT(KadrixEngine)
    QML_UNCREATABLE("Made by the tool or the stand-alone app")
};

struct ScreenshotStoreForeign
{
    Q_GADGET
    QML_FOREIGN(ScreenshotStore)
    QML_NAMED_ELEMENT(ScreenshotStore)
    QML_UNCREATABLE("Made by the engine")
};

struct PasterForeign
{
    Q_GADGET
    QML_FOREIGN(Paster)
    QML_NAMED_ELEMENT(Paster)
    QML_UNCREATABLE("Made by the engine")
};

struct HotKeysForeign
{
    Q_GADGET
    QML_FOREIGN(HotKeys)
    QML_NAMED_ELEMENT(HotKeys)
    QML_UNCREATABLE("Made by the engine")
};

// A value type, not an object type, hence the lower-case QML name and no uncreatable reason.
struct ShotEntryForeign
{
    Q_GADGET
    QML_FOREIGN(ShotEntry)
    QML_VALUE_TYPE(shotEntry)
};
