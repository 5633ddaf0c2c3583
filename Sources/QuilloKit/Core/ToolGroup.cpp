/*
 * Maps each group to its text and back; the reverse search compares against rawValue() itself, so
 * both directions share one set of strings, and unknown text gives nullopt.
 */
#include "ToolGroup.h"

QString rawValue(ToolGroup group)
{
    switch (group) {
    case ToolGroup::Files:
        return QStringLiteral("Files and screenshots");
    case ToolGroup::Clipboard:
        return QStringLiteral("Copy and paste");
    case ToolGroup::Sound:
        return QStringLiteral("Calls and sound");
    }
    return {};
}

std::optional<ToolGroup> toolGroupFromRawValue(const QString &raw)
{
    for (ToolGroup group : allToolGroups) {
        if (rawValue(group) == raw)
            return group;
    }
    return std::nullopt;
}
