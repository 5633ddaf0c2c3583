#pragma once

#include "ClipboardWatcher.h"
#include "PristoTool.h"
#include "QuilloStats.h"

#include <QtQml/qqml.h>

// Pristo's engine types as its views know them; made in C++ only.
struct PristoToolForeign
{
    Q_GADGET
    QML_FOREIGN(PristoTool)
    QML_NAMED_ELEMENT(PristoTool)
    QML_UNCREATABLE("Made by the suite's factory")
};

struct ClipboardWatcherForeign
{
    Q_GADGET
    QML_FOREIGN(ClipboardWatcher)
    QML_NAMED_ELEMENT(ClipboardWatcher)
    QML_UNCREATABLE("Made by the tool or the stand-alone app")
};

struct QuilloStatsForeign
{
    Q_GADGET
    QML_FOREIGN(QuilloStats)
    QML_NAMED_ELEMENT(QuilloStats)
    QML_UNCREATABLE("Made by the watcher")
};
