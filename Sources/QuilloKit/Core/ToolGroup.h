#pragma once

#include <QString>

#include <array>
#include <optional>

// The three groups of tools. Nothing orders or heads the tools by group; it is a label.
enum class ToolGroup { Files, Clipboard, Sound };

inline constexpr std::array<ToolGroup, 3> allToolGroups{ToolGroup::Files, ToolGroup::Clipboard, ToolGroup::Sound};

QString rawValue(ToolGroup group);
std::optional<ToolGroup> toolGroupFromRawValue(const QString &raw);
