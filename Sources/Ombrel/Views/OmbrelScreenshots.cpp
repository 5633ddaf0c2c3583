// Renders Veilo's panel, its settings page and the heads-up display to PNG files without a
// display, light and dark:
//   veilo-screenshots <output folder>
// The panel shows two pastes masked just before, into an AI app and an AI site, over a scratch
// settings folder; nothing of the user's is read or written. Exits non-zero when a page fails.
#include "Guardian.h"
#include "HUDView.h"
#include "OmbrelTool.h"
#include "PageShots.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTemporaryDir>
#include "QuilloQmlPlugins.h"

#include <cstdio>

namespace {

// An engine whose front app the renders choose.
std::unique_ptr<Guardian> makeGuardian(Platform &platform, SettingsStore &store, FrontApp &front,
                                       WindowInspector::Info &window, bool trusted)
{
    Guardian::Hooks hooks;
    hooks.isTrusted = [trusted] { return trusted; };
    hooks.frontmost = [&front] { return front; };
    hooks.windowInfo = [&window](qint64) { return window; };
    return std::make_unique<Guardian>(platform.pasteboard(), store, platform.clock(), platform.scheduler(), hooks);
}

}

int main(int argc, char *argv[])
{
    QTemporaryDir scratch;
    PageShots::prepare(scratch);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veilo"));
    const QString out = PageShots::outputFolder(argc, argv);

    const std::unique_ptr<Platform> platform = makePlatform();
    const auto store = platform->openSettings(QStringLiteral("org.quillo.ombrel.screenshots"));
    FrontApp front{QStringLiteral("com.anthropic.claudefordesktop"), QStringLiteral("Claude"), 1};
    WindowInspector::Info window{QStringLiteral("New chat"), QUrl(QStringLiteral("https://chatgpt.com/"))};
    const auto busy = makeGuardian(*platform, *store, front, window, true);
    // On this offscreen platform the clipboard is the program's own.
    QGuiApplication::clipboard()->setText(QStringLiteral("AWS_ACCESS_KEY_ID=AKIAQ3EGUNT5RX7ZLV2M\n"
                                                         "AWS_SECRET_ACCESS_KEY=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\n"
                                                         "DATABASE_URL=postgres://app:Vt9q2LmX7rKp@db.internal:5432/app"));
    busy->handleCommandV(0);
    busy->restoreNow();
    front = FrontApp{QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), 2};
    QGuiApplication::clipboard()->setText(QStringLiteral("curl -H \"Authorization: Bearer ghp_R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu\" "
                                                         "https://api.github.com/user"));
    busy->handleCommandV(0);
    busy->restoreNow();

    const auto emptyStore = platform->openSettings(QStringLiteral("org.quillo.ombrel.screenshots-empty"));
    const auto fresh = makeGuardian(*platform, *emptyStore, front, window, true);
    const auto untrusted = makeGuardian(*platform, *emptyStore, front, window, false);

    PageShots::StandAloneContext app(scratch, OmbrelTool::descriptor());

    const QUrl panelWindow(QStringLiteral("qrc:/qt/qml/Ombrel/qml/VeiloPanelWindow.qml"));
    const bool ok = PageShots::forEachScheme(out, [&](const PageShots::Scheme &scheme) {
        const auto page = [&](Guardian &guardian, const QString &name, bool settings) {
            return PageShots::renderPanel(scheme, panelWindow,
                                          {{QStringLiteral("guardian"), QVariant::fromValue(&guardian)},
                                           {QStringLiteral("quilloApp"), QVariant::fromValue(app.context())}},
                                          QStringLiteral("veilo-") + name, settings);
        };
        bool drawn = page(*busy, QStringLiteral("panel"), false);
        drawn &= page(*fresh, QStringLiteral("panel-empty"), false);
        drawn &= page(*untrusted, QStringLiteral("panel-needs-x11"), false);
        drawn &= page(*busy, QStringLiteral("settings"), true);

        const auto hud = [&](const QString &title, const QString &detail, const QString &name) {
            return PageShots::renderOverlay(scheme, QUrl(QStringLiteral("qrc:/qt/qml/Ombrel/qml/HUDView.qml")),
                                            {{QStringLiteral("title"), title}, {QStringLiteral("detail"), detail}},
                                            QStringLiteral("veilo-") + name);
        };
        const MaskedPaste &latest = busy->recent().back();
        drawn &= hud(HUDView::title(latest.count), HUDView::kinds(latest.labels), QStringLiteral("hud"));
        drawn &= hud(HUDView::uncheckedTitle(), HUDView::uncheckedDetail(), QStringLiteral("hud-unchecked"));
        return drawn;
    });
    return ok ? 0 : 1;
}
