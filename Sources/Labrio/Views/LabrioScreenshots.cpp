// Renders Labrio's panel pages to PNG files without a display, light and dark:
//   labrio-screenshots <output folder>
// The main page shows six renames (one undone) over a scratch home folder, the empty page a
// fresh history, the no-access page a screenshot folder that is missing, and the settings page.
// Nothing of the user's is read or written. Exits non-zero when a page fails.
#include "Clock.h"
#include "FileAttributes.h"
#include "LabrioTool.h"
#include "PageShots.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include "QuilloQmlPlugins.h"

namespace {

// The screenshot folders these renders choose; the rest is the file system's.
class ScratchScreenshots final : public Screenshots
{
public:
    explicit ScratchScreenshots(QStringList folders) : m_folders(std::move(folders)) {}
    QStringList folders() const override { return m_folders; }
    // Every file passes, so the placeholder files need no real screenshot's traits.
    bool isScreenshot(const QString &) const override { return true; }
    std::optional<QDateTime> created(const QString &path) const override { return FileAttributes::created(path); }
    std::optional<FileId> identity(const QString &path) const override { return FileAttributes::identity(path); }
    // No file carries a marker and none can be set, so the renders do not depend on what the file
    // system supports.
    std::optional<QString> marker(const QString &) const override { return std::nullopt; }
    MarkResult setMarker(const QString &, const QString &) override { return MarkResult::Unsupported; }

private:
    QStringList m_folders;
};

// Six renames of the last hours, newest first; the third was undone.
void writeHistory(const QString &support, const QString &shots, const QDateTime &now)
{
    const QList<std::pair<QString, QString>> names{
        {QStringLiteral("Screenshot from 2026-12-17 09-41-07.png"), QStringLiteral("stripe-invoice-settings.png")},
        {QStringLiteral("Screenshot from 2026-12-17 09-12-55.png"), QStringLiteral("firefox-quarterly-budget-review.png")},
        {QStringLiteral("Screenshot from 2026-12-17 08-30-02.png"), QStringLiteral("terminal-build-failed-linker-error.png")},
        {QStringLiteral("Screenshot from 2026-12-17 08-02-44.png"), QStringLiteral("slack-release-checklist.png")},
        {QStringLiteral("Screenshot from 2026-12-16 17-48-19.png"), QStringLiteral("figma-onboarding-flow.png")},
        {QStringLiteral("Screenshot from 2026-12-16 16-05-33.png"), QStringLiteral("mail-flight-confirmation.png")},
    };
    QList<RenameRecord> records;
    // The age triples with each record: 2, 6, 18, 54, 162 and 486 minutes, which keeps the list
    // newest first and spans about eight hours.
    int minutes = 2;
    for (const auto &[original, renamed] : names) {
        // Two records are already in the list when the third name is reached.
        const bool undone = records.size() == 2;
        // The folder has to agree with the history: an undone rename leaves the file under its
        // original name, the others under their new one. The content is a placeholder, not a
        // picture.
        QFile file(shots + u'/' + (undone ? original : renamed));
        if (file.open(QIODevice::WriteOnly))
            file.write("png");
        records << RenameRecord{QUuid::createUuid(), shots, original, renamed, now.addSecs(-60 * minutes), NamingMethod::Text,
                                undone, std::nullopt};
        minutes *= 3;
    }
    // Opening a file for writing does not create its folder.
    QDir().mkpath(support);
    QFile out(support + QStringLiteral("/history.json"));
    if (out.open(QIODevice::WriteOnly))
        out.write(RenameHistory::encode(records));
}

}

int main(int argc, char *argv[])
{
    // Declared first and so destroyed last: the folder is removed only after the engines and
    // stores that use it are gone.
    QTemporaryDir scratch;
    PageShots::prepare(scratch, true);
    const QString home = scratch.filePath(QStringLiteral("home"));

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Labrio"));
    const QString out = PageShots::outputFolder(argc, argv);

    const std::unique_ptr<Platform> platform = makePlatform();
    const QString shots = home + QStringLiteral("/Pictures/Screenshots");
    QDir().mkpath(shots);
    // Taken once and shared by the history and the engines, so the ages shown do not depend on how
    // long the setup takes.
    const QDateTime now = platform->clock().now();
    const auto engineFor = [&](const QStringList &folders, const QString &support, SettingsStore &store,
                               Screenshots &screenshots) {
        // The engine is given references to the platform's services, the store and the
        // screenshots. All of these are declared before the engines in main and therefore outlive
        // them. The front app is fixed to one name, whatever is really running.
        auto engine = std::make_unique<ShotEngine>(
            ShotEngine::Services{screenshots, platform->folderWatcher(), platform->scheduler(), platform->clock(),
                                 platform->textRecognizer(), platform->workspace()},
            store, support, home, now, [] { return std::optional<QString>(QStringLiteral("Firefox")); });
        engine->start();
        return engine;
    };
    const QString data = scratch.filePath(QStringLiteral("data"));
    // Written before the engine over the same support folder is made and started, so the six
    // renames are there for it.
    writeHistory(data + QStringLiteral("/Labrio"), shots, now);
    ScratchScreenshots watched({shots});
    // This folder is never created, unlike the one above, which is what brings up the no-access
    // page.
    ScratchScreenshots missing({home + QStringLiteral("/Pictures/Shots")});
    const auto store = platform->openSettings(QStringLiteral("org.quillo.labrio.screenshots"));
    const auto busy = engineFor({shots}, data + QStringLiteral("/Labrio"), *store, watched);
    // Uses a support folder without a history file, so its page is empty although it watches the
    // same screenshots as the busy engine.
    const auto fresh = engineFor({shots}, data + QStringLiteral("/Fresh"), *store, watched);
    const auto denied = engineFor({}, data + QStringLiteral("/Fresh"), *store, missing);

    PageShots::StandAloneContext app(scratch, LabrioTool::descriptor());

    const QUrl panelWindow(QStringLiteral("qrc:/qt/qml/Labrio/qml/LabrioPanelWindow.qml"));
    const bool ok = PageShots::forEachScheme(out, [&](const PageShots::Scheme &scheme) {
        // The engine and the app context are passed to the panel window as properties; the last
        // argument selects the settings page instead of the main one.
        const auto page = [&](ShotEngine &shotEngine, const QString &name, bool settings) {
            return PageShots::renderPanel(scheme, panelWindow,
                                          {{QStringLiteral("engine"), QVariant::fromValue(&shotEngine)},
                                           {QStringLiteral("quilloApp"), QVariant::fromValue(app.context())}},
                                          QStringLiteral("labrio-") + name, settings);
        };
        bool drawn = page(*busy, QStringLiteral("panel"), false);
        // The bitwise form calls page each time, so one failed page does not keep the later ones
        // from being drawn; a short-circuiting "and" would skip them.
        drawn &= page(*fresh, QStringLiteral("panel-empty"), false);
        drawn &= page(*denied, QStringLiteral("panel-no-access"), false);
        // The settings page reuses the busy engine, since it needs no history of its own.
        drawn &= page(*busy, QStringLiteral("settings"), true);
        return drawn;
    });
    return ok ? 0 : 1;
}
