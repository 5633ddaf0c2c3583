#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Which apps are terminals and which are code editors, by app id. An id is the app's
// desktop-entry id or, without one, its WM_CLASS; the original bundle identifiers of the same apps
// are kept so records made elsewhere still match. Matching is exact: no case folding, no prefixes.
class HostApps
{
public:
    enum class Kind { Terminal, Editor };

    HostApps() = delete;

    // App id to the name the app shows.
    static const QHash<QString, QString> &terminals();
    static const QHash<QString, QString> &editors();

    static std::optional<Kind> kind(const std::optional<QString> &appId);
};
