#pragma once

#include "ToolDescriptor.h"
#include "ToolModule.h"

class Platform;

// Sordiva: mutes the microphone for a moment after a cough or a bark on a call.
class SordivaTool : public ToolModule
{
    Q_OBJECT

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();

    explicit SordivaTool(Platform &platform, QObject *parent = nullptr);
};
