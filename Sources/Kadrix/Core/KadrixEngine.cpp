/*
 * Joins the screenshot store, the hot keys, the clipboard keeper and the paster into one object. A
 * shortcut reaches pasteAt(), which asks the store for the entry and then for its present path,
 * and hands that to the paster; a click in the panel goes through copyEntry() instead. The order
 * inside stop() matters, because the paster still needs the keeper while it restores.
 */
#include "KadrixEngine.h"

#include "ScreenshotFolder.h"

#include "Clock.h"
#include "Pasteboard.h"
#include "Paths.h"
#include "Platform.h"
#include "KadrixTool.h"
#include "RelativeDate.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>

KadrixEngine::KadrixEngine(Platform &platform, SettingsStore &settings, double restoreDelay,
                           const QString &keeperProgram, QObject *parent)
    : QObject(parent)
    , m_workspace(platform.workspace())
    , m_clock(platform.clock())
    , m_hotKeys(platform.keyEvents(), settings, platform.scheduler())
    , m_store({platform.screenshots(), platform.folderWatcher(), settings, platform.clock(), platform.scheduler()},
              KadrixTool::descriptor().app.supportDirectory(platform.paths()),
              platform.paths().userFolder(Paths::UserFolder::Home),
              QDir(platform.paths().dataHome()).filePath(QStringLiteral("Trash")), std::nullopt, platform.clock().now())
    , m_hasClipboard(platform.pasteboard().unavailableReason().isEmpty())
    , m_keeper(platform.processes(), keeperProgram)
    , m_front(platform.workspace())
    , m_paster(platform.pasteboard(), platform.keyEvents(), m_front, settings, platform.clock(),
               platform.scheduler(), restoreDelay, &m_keeper)
{
    // Each part's change is passed on as the engine's own changed(), the signal noAccessText is
    // bound to.
    connect(&m_store, &ScreenshotStore::changed, this, &KadrixEngine::changed);
    connect(&m_paster, &Paster::changed, this, &KadrixEngine::changed);
    connect(&m_hotKeys, &HotKeys::changed, this, &KadrixEngine::changed);
    m_hotKeys.onPaste = [this](int position) { pasteAt(position); };
}

KadrixEngine::~KadrixEngine()
{
    // The hot keys are declared before the store and the paster and so destroyed after them; their
    // callback must not reach either once it is gone.
    m_hotKeys.unregister();
}

void KadrixEngine::start()
{
    m_store.start();
    m_hotKeys.registerShortcuts();
    // Without a usable clipboard the keeper stays unstarted, and KeeperLink::hold() then lets a
    // paste go on at once.
    if (m_hasClipboard)
        m_keeper.start();
}

void KadrixEngine::stop()
{
    m_store.stop();
    m_hotKeys.unregister();
    // Must come before the keeper's stop: it sends the keeper a drop, while a keeper whose input
    // ends still holding a copy puts that copy back itself.
    m_paster.restoreNow();
    m_keeper.stop();
}

void KadrixEngine::pasteAt(int position)
{
    const std::optional<ShotEntry> entry = m_store.entry(position);
    if (!entry)
        return;
    if (const std::optional<QString> path = m_store.url(*entry))
        m_paster.paste(*path);
}

void KadrixEngine::copyEntry(const QString &id)
{
    const QString path = m_store.currentPath(id);
    if (!path.isEmpty())
        m_paster.copy(path, std::nullopt, Paster::Outcome::Copied);
}

QString KadrixEngine::noAccessText() const
{
    return ScreenshotFolder::noAccessText(m_store.folder(), m_store.displayFolder());
}

void KadrixEngine::openFolderParent()
{
    m_workspace.reveal({ScreenshotFolder::nearestExisting(m_store.folder())});
}

QString KadrixEngine::relativeTime(const QDateTime &date) const
{
    return RelativeDate::text(date, m_clock.now());
}
