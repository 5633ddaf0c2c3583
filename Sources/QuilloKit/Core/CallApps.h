#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A program people make calls with. Its processes are known by app id (the prefixes: the
// reverse-domain ids its maker publishes, then the flatpak and desktop-entry ids of the same app)
// or by the name of the binary the sound server reports for them.
struct CallApp
{
    QString name;         // the name the app shows
    QStringList prefixes; // app-id prefixes, tested case-sensitively
    bool isBrowser = false;
    QStringList binaries; // binary names, matched whole

    bool matches(const QString &appId, const QString &binary) const;

    friend bool operator==(const CallApp &, const CallApp &) = default;
};

// The call apps both sound tools look for, in the order that decides which app wins when several
// use the sound at once. Teams has no Linux app of its own: its calls come through the browsers.
// The few rows with only reverse-domain ids (FaceTime, Arc, Safari) name apps that have no build
// for this desktop and so match nothing here; they stay so that both tools keep one table.
class CallApps
{
public:
    CallApps() = delete;
    static const std::vector<CallApp> &known();
};
