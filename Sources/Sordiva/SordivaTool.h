#pragma once

#include "ToolModule.h"

class Platform;

// Sordiva: mutes the microphone for a moment after a cough or a bark on a call.
class SordivaTool : public ToolModule
{
    Q_OBJECT

public:
    explicit SordivaTool(Platform &platform, QObject *parent = nullptr);
};
