#pragma once

#include <QString>

#include <memory>
#include <optional>

class Platform;

// Builds the real platform once at start-up, each service probed and, where it cannot work here,
// replaced by its "unavailable" backend carrying the reason.
std::unique_ptr<Platform> makePlatform();

// Why no graphical session can be used, as one line for the terminal; nothing when one can.
std::optional<QString> displayProblem();
