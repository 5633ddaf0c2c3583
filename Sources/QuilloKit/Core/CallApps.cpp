/*
 * Holds the table of call apps and the test that ties a process to one of its rows. Either an app
 * id or a binary name is enough for a match, so a process that reports only one of them can still
 * be recognised.
 */
#include "CallApps.h"

// The id is tried first, and one that fits no prefix does not rule the row out: an unknown id with
// the binary "zoom" still matches Zoom. A prefix need not end at a dot, so "slack" also covers
// "slack-beta".
bool CallApp::matches(const QString &appId, const QString &binary) const
{
    if (!appId.isEmpty())
        for (const QString &prefix : prefixes)
            if (appId.startsWith(prefix))
                return true;
    // Binaries are compared whole and with case, so "Discord" and "discord" each need an entry.
    // Rows with an empty list can match by id alone.
    return !binary.isEmpty() && binaries.contains(binary);
}

const std::vector<CallApp> &CallApps::known()
{
    using L = QStringList;
    // Built on the first call and shared from then on. The browsers stand after the other apps, so
    // where the first matching row wins, Slack comes before a Firefox that uses the sound at the
    // same time. A new row's place is therefore part of its meaning.
    static const std::vector<CallApp> table = {
        {QStringLiteral("Zoom"), L{"us.zoom", "Zoom"}, false, L{"zoom"}},
        {QStringLiteral("Teams"), L{"com.microsoft.teams"}, false, {}},
        {QStringLiteral("Slack"), L{"com.tinyspeck.slackmacgap", "com.slack.Slack", "slack"}, false, L{"slack"}},
        {QStringLiteral("FaceTime"), L{"com.apple.FaceTime", "com.apple.avconferenced"}, false, {}},
        {QStringLiteral("Webex"), L{"Cisco-Systems.Spark", "com.webex", "com.cisco.webex", "webex"}, false,
         L{"CiscoCollabHost", "webex"}},
        {QStringLiteral("Discord"), L{"com.hnc.Discord", "com.discordapp.Discord", "discord"}, false,
         L{"Discord", "discord"}},
        {QStringLiteral("WhatsApp"), L{"net.whatsapp.WhatsApp", "desktop.WhatsApp"}, false, {}},
        {QStringLiteral("Telegram"), L{"ru.keepcoder.Telegram", "org.telegram.desktop", "telegramdesktop"}, false,
         L{"telegram-desktop", "Telegram"}},
        {QStringLiteral("Signal"), L{"org.whispersystems.signal-desktop", "org.signal.Signal", "signal-desktop"}, false,
         L{"signal-desktop"}},
        {QStringLiteral("Skype"), L{"com.skype.skype", "com.skype.Client", "skypeforlinux"}, false, L{"skypeforlinux"}},
        {QStringLiteral("Tuple"), L{"app.tuple.app"}, false, L{"tuple"}},
        {QStringLiteral("Element"), L{"im.riot.Riot", "io.element.Element", "element-desktop"}, false,
         L{"element-desktop"}},
        {QStringLiteral("Jitsi Meet"), L{"org.jitsi.jitsi-meet", "jitsi-meet"}, false, L{"jitsi-meet"}},
        // Chromium, Debian's own build of Chrome's engine, is shown as Chrome.
        {QStringLiteral("Chrome"),
         L{"com.google.Chrome", "google-chrome", "org.chromium.Chromium", "chromium"}, true,
         L{"chrome", "google-chrome", "chromium"}},
        {QStringLiteral("Arc"), L{"company.thebrowser.Browser", "company.thebrowser.dia"}, true, {}},
        {QStringLiteral("Edge"), L{"com.microsoft.edgemac", "com.microsoft.Edge", "microsoft-edge"}, true,
         L{"msedge", "microsoft-edge"}},
        {QStringLiteral("Brave"), L{"com.brave.Browser", "brave-browser"}, true, L{"brave", "brave-browser"}},
        {QStringLiteral("Firefox"), L{"org.mozilla.firefox", "firefox"}, true,
         L{"firefox", "firefox-esr", "firefox-bin"}},
        {QStringLiteral("Vivaldi"), L{"com.vivaldi.Vivaldi", "vivaldi"}, true, L{"vivaldi", "vivaldi-bin"}},
        {QStringLiteral("Opera"), L{"com.operasoftware.Opera", "com.opera.Opera", "opera"}, true, L{"opera"}},
        {QStringLiteral("Safari"), L{"com.apple.Safari", "com.apple.WebKit.GPU"}, true, {}},
    };
    return table;
}
