#pragma once

#include "AudioSystem.h"

// A sound server client as the snapshot lists it.
inline AudioProcess audioClient(quint32 id, const QString &appId, bool input, const QString &binary = {},
                                qint64 pid = 100)
{
    AudioProcess process;
    process.id = id;
    process.pid = pid;
    process.bundleID = appId;
    process.binary = binary;
    process.isRunningInput = input;
    return process;
}
