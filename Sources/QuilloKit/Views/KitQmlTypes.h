#pragma once

#include "QuilloApp.h"
#include "ShareCard.h"
#include "SoundSettingsLink.h"
#include "SuiteContext.h"
#include "ToolModule.h"

#include <QtQml/qqmlregistration.h>

// The kit's core types as QML knows them; they are made in C++ and only read by the views.
struct SuiteContextForeign
{
    Q_GADGET
    QML_FOREIGN(SuiteContext)
    QML_NAMED_ELEMENT(SuiteContext)
    QML_UNCREATABLE("Made by the suite")
};

struct ToolModuleForeign
{
    Q_GADGET
    QML_FOREIGN(ToolModule)
    QML_NAMED_ELEMENT(ToolModule)
    QML_UNCREATABLE("Made by the suite's factory")
};

struct QuilloAppForeign
{
    Q_GADGET
    QML_FOREIGN(QuilloApp)
    QML_VALUE_TYPE(quilloApp)
};

struct ShareCardContentForeign
{
    Q_GADGET
    QML_FOREIGN(ShareCardContent)
    QML_VALUE_TYPE(shareCardContent)
};

struct SoundSettingsLinkForeign
{
    Q_GADGET
    QML_FOREIGN(SoundSettingsLink)
    QML_NAMED_ELEMENT(SoundSettingsLink)
    QML_UNCREATABLE("Made by the tool or the stand-alone app")
};
