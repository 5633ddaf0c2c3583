#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Which apps are terminals, code editors and AI chat apps, by app id. An id is the app's
// desktop-entry id or, without one, its WM_CLASS. Each app is also listed under the reverse-domain
// id its maker publishes for it ("com.mitchellh.ghostty"), so a stored record or setting naming an
// app by that id keeps matching. Matching is exact: no case folding, no prefixes.
class HostApps
{
public:
    enum class Kind { Terminal, Editor };

    HostApps() = delete;

    // App id to the name the app shows.
    static const QHash<QString, QString> &terminals();
    static const QHash<QString, QString> &editors();
    // AI chat apps: Pristo flattens the Markdown copied out of them, Veilo guards pastes into them.
    static const QHash<QString, QString> &aiApps();

    static std::optional<Kind> kind(const std::optional<QString> &appId);
};
