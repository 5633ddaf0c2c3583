#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The kinds of place a paste can go to that Veilo guards, each with its own switch.
enum class TargetGroup { AIApps, Browsers, Terminals, Editors };

// Which apps are paste targets, and which browser pages are AI chat sites. An app is known by the
// id its window reports, compared exactly, letter case included: its desktop-entry id (for a
// Flatpak app a reverse-DNS name such as "org.mozilla.firefox" or "com.google.Chrome"), else its
// window class. Each app is listed under every id it may report, so that the same browser is
// guarded whether it came as a package or from Flathub; the reverse-DNS names are kept for every
// app that has one, as an app that reports such a name is that app.
class Targets
{
public:
    Targets() = delete;

    // App id to the name the app shows.
    static const QHash<QString, QString> &aiApps();
    static const QHash<QString, QString> &browsers();
    // Editors besides the kit's editor table.
    static const QSet<QString> &extraEditors();
    // Hosts of AI chat services, in lower case; their subdomains count too.
    static const QStringList &aiHosts();
    // Service names looked for in window titles, in the order they are tried.
    static const QStringList &titleWords();

    static std::optional<TargetGroup> group(const std::optional<QString> &appId);
    static bool isAIHost(const std::optional<QString> &host);
    // The service's name for one of its hosts; a host of no service is returned unchanged.
    static QString siteName(const QString &host);
    // The first title word that stands in the title on its own (no letter right before or after).
    static std::optional<QString> titleMatch(const std::optional<QString> &title);
    // The AI site a browser window shows: by the page's address when it has a web address, by
    // the window title only when there is no address or it is the browser's own page.
    static std::optional<QString> aiSite(const std::optional<QUrl> &url, const std::optional<QString> &title);

    // How many different apps a table names (an app may be there under several ids).
    static int distinctNames(const QHash<QString, QString> &table);
};
