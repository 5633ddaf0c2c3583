#include "SlideLibrary.h"

#include "Clock.h"
#include "DeckIndexer.h"
#include "KeynoteBridge.h"
#include "OfficeBridge.h"
#include "PdfDocument.h"
#include "Paths.h"
#include "Platform.h"
#include "Workspace.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

using namespace Qt::Literals::StringLiterals;

const QString SlideLibrary::didStartKey = u"DidStart"_s;
const QString SlideLibrary::foldersKey = u"Folders"_s;
const QString SlideLibrary::includePDFsKey = u"IncludePDFs"_s;
const QString SlideLibrary::readImageTextKey = u"ReadImageText"_s;

namespace {
constexpr double requestDelay = 0.3;
constexpr double refreshInterval = 1200;
constexpr double keynotePoll = 0.1;
constexpr double quitPoll = 2.0;
constexpr double lockRetry = 30;
constexpr int thumbnailCostLimit = 64 * 1024 * 1024;
} // namespace

SlideLibrary::SlideLibrary(QString supportDirectory, SettingsStore &defaults, std::shared_ptr<KeynoteBridge> keynote,
                           Platform &platform, QObject *parent)
    : QObject(parent)
    , m_supportDirectory(QDir::cleanPath(supportDirectory))
    , m_defaults(defaults)
    , m_keynote(std::move(keynote))
    , m_platform(platform)
    , m_index(std::make_shared<const SearchIndex>())
    , m_storeLock(m_supportDirectory, u"store.lock"_s)
    , m_thumbnails(thumbnailCostLimit)
    , m_passWorker(std::make_unique<Worker>(u"Folivo pass"_s, 1, Worker::Mode::Thread, Worker::Ending::DropQueued))
    , m_besideWorker(std::make_unique<Worker>(u"Folivo beside"_s, std::max(QThread::idealThreadCount(), 1)))
    , m_storeWorker(std::make_unique<Worker>(u"Folivo store"_s, 1, Worker::Mode::Thread, Worker::Ending::FinishAll))
{
    if (!m_keynote) {
        m_keynote = OfficeBridge::make(m_platform.processes(), workFolder());
        m_keynote->openFile = [&workspace = m_platform.workspace()](const QString &path) { return workspace.open(path); };
    }
    readSettings();

    // The count first: a store another process finishes writing meanwhile shows as a newer count.
    m_storeLock.markSeen();
    load();
}

SlideLibrary::~SlideLibrary()
{
    ++m_generation;
    m_imageTicket.reset();
    // Nothing stored is lost: the writes waiting finish here, and another process sharing the
    // store learns of them.
    m_storeWorker.reset();
    if (m_lock.held() && m_wroteThisRun)
        m_storeLock.bump();
    // A deck being read is dropped; one that takes longer than this is left to finish on its own.
    // Its results find no library to go to, and its job holds nothing of the library's.
    auto gone = std::make_shared<std::promise<void>>();
    std::future<void> workersGone = gone->get_future();
    std::thread([pass = std::move(m_passWorker), beside = std::move(m_besideWorker), gone]() mutable {
        pass.reset();
        beside.reset();
        gone->set_value();
    }).detach();
    workersGone.wait_for(std::chrono::seconds(2));
}

void SlideLibrary::postToWorker(std::function<std::function<void()>()> job, bool besidePass)
{
    (besidePass ? *m_besideWorker : *m_passWorker).run(this, std::move(job));
}

void SlideLibrary::discardLater(const QString &path)
{
    if (path.isEmpty())
        return;
    m_passWorker->post([path] { DeckIndexer::removeTree(path); });
}

QString SlideLibrary::deckFolder(const QString &id) const
{
    return m_supportDirectory + u"/Decks/"_s + id;
}

QString SlideLibrary::workFolder() const
{
    return m_supportDirectory + u"/Work"_s;
}

// Published state.

void SlideLibrary::setActivity(const Activity &activity)
{
    if (m_activity == activity)
        return;
    m_activity = activity;
    Q_EMIT changed();
}

void SlideLibrary::setBlocker(const Blocker &blocker)
{
    if (m_blocker == blocker)
        return;
    m_blocker = blocker;
    Q_EMIT changed();
}

void SlideLibrary::setNotice(std::optional<Notice> notice)
{
    m_notice = std::move(notice);
    Q_EMIT changed();
}

void SlideLibrary::clearNotice()
{
    if (m_notice)
        setNotice(std::nullopt);
}

void SlideLibrary::setStarted()
{
    m_defaults.setValue(didStartKey, true);
    if (!m_started) {
        m_started = true;
        Q_EMIT changed();
    }
    scheduleRefresh(requestDelay);
}

void SlideLibrary::setSettings(const Settings &settings)
{
    const Settings previous = m_settings;
    m_settings = settings;
    Q_EMIT changed();
    saveSettings();
    if (previous.folders == settings.folders && previous.includePDFs == settings.includePDFs)
        return;
    scheduleRefresh(requestDelay);
}

void SlideLibrary::readSettings()
{
    const bool started = m_defaults.boolValue(didStartKey, false);
    Settings settings;
    if (const std::optional<QStringList> folders = m_defaults.stringList(foldersKey)) {
        settings.folders = *folders;
    } else {
        const QString home = m_platform.paths().userFolder(Paths::UserFolder::Home);
        for (const QString &root : Scanner::defaultRoots(m_platform.paths()))
            settings.folders << tildePath(root, home);
    }
    const QJsonValue pdfs = m_defaults.value(includePDFsKey);
    settings.includePDFs = pdfs.isBool() ? pdfs.toBool() : true;
    const QJsonValue pictures = m_defaults.value(readImageTextKey);
    settings.readImageText = pictures.isBool() ? pictures.toBool() : true;
    if (started == m_started && settings == m_settings)
        return;
    m_started = started;
    m_settings = std::move(settings);
    Q_EMIT changed();
}

void SlideLibrary::saveSettings()
{
    m_defaults.setValue(foldersKey, QJsonArray::fromStringList(m_settings.folders));
    m_defaults.setValue(includePDFsKey, m_settings.includePDFs);
    m_defaults.setValue(readImageTextKey, m_settings.readImageText);
}

std::vector<DeckRecord> SlideLibrary::sortedDecks(const std::function<bool(const DeckRecord &)> &which) const
{
    // Only the decks asked for are copied: the panel asks for the partial ones on every change.
    std::vector<DeckRecord> out;
    for (const DeckRecord &deck : m_decks) {
        if (!which || which(deck))
            out.push_back(deck);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const DeckRecord &a, const DeckRecord &b) { return a.modified > b.modified; });
    return out;
}

std::vector<DeckRecord> SlideLibrary::partialDecks() const
{
    return sortedDecks([](const DeckRecord &deck) { return deck.quality != DeckQuality::full; });
}

QStringList SlideLibrary::roots() const
{
    const QString home = m_platform.paths().userFolder(Paths::UserFolder::Home);
    QStringList out;
    for (const QString &folder : m_settings.folders) {
        const QString path = folder.startsWith(u'~') ? home + folder.mid(1) : folder;
        out << QDir::cleanPath(path);
    }
    return out;
}

// Lifecycle.

void SlideLibrary::start()
{
    if (m_watching)
        return;
    m_watching = true;
    armTimer();
    watchKeynoteQuit();
    if (m_started)
        scheduleRefresh(2.0);
}

void SlideLibrary::armTimer()
{
    m_timer = m_platform.scheduler().after(refreshInterval, [this] {
        scheduleRefresh(requestDelay);
        armTimer();
    });
}

void SlideLibrary::watchKeynoteQuit()
{
    if (!m_watching || m_quitPoll.isActive() || !m_keynote->running())
        return;
    m_quitPoll = m_platform.scheduler().after(quitPoll, [this] {
        if (m_keynote->running()) {
            watchKeynoteQuit();
            return;
        }
        m_keynote->ownsKeynote = false;
        if (m_blocker.kind == Blocker::Kind::keynoteOpen) {
            setBlocker(Blocker::none());
            scheduleRefresh(requestDelay);
        }
    });
}

void SlideLibrary::stop()
{
    m_watching = false;
    m_timer.cancel();
    m_quitPoll.cancel();
    m_pendingRefresh.cancel();
    m_rerun = false;
    // A pass under way stops at its next deck; one waiting for the store's load does not begin.
    ++m_generation;
    m_imageTicket.reset();
    if (std::exchange(m_passAfterLoad, false)) {
        m_running = false;
        releaseLock();
    }
    if (m_pass && m_pass->waitingForImages)
        passDone();
}

void SlideLibrary::scheduleRefresh(double delay)
{
    if (!autoRefresh)
        return;
    m_pendingRefresh = m_platform.scheduler().after(delay, [this] { runRequested(); });
}

void SlideLibrary::refreshIfStale(double age)
{
    if (!m_lastScan || double(m_lastScan->msecsTo(m_platform.clock().now())) / 1000.0 > age)
        scheduleRefresh(requestDelay);
}

void SlideLibrary::resume()
{
    setBlocker(Blocker::none());
    scheduleRefresh(requestDelay);
}

void SlideLibrary::useKeynoteNow()
{
    m_useOpenKeynote = true;
    setBlocker(Blocker::none());
    scheduleRefresh(requestDelay);
}

void SlideLibrary::withKeynote(std::function<void(std::function<void()>)> work)
{
    m_keynoteQueue.push_back(std::move(work));
    serveKeynote();
}

void SlideLibrary::serveKeynote()
{
    if (m_keynoteQueue.empty() || m_keynoteWait.isActive())
        return;
    if (m_keynoteInUse) {
        m_keynoteWait = m_platform.scheduler().after(keynotePoll, [this] { serveKeynote(); });
        return;
    }
    auto work = std::move(m_keynoteQueue.front());
    m_keynoteQueue.erase(m_keynoteQueue.begin());
    m_keynoteInUse = true;
    auto released = std::make_shared<bool>(false);
    work([this, released] {
        if (std::exchange(*released, true))
            return;
        m_keynoteInUse = false;
        serveKeynote();
    });
}

void SlideLibrary::runRequested()
{
    // The suite's tool and the stand-alone app share these settings: read again as the pass takes
    // the store's lock, so folders the other process added meanwhile are walked, not dropped.
    readSettings();
    if (!m_started)
        return;
    if (m_running) {
        m_rerun = true;
        return;
    }
    if (!ensureLock()) {
        // The other process is indexing into the same folder; look again later.
        scheduleRefresh(lockRetry);
        return;
    }
    m_running = true;
    m_rerun = false;
    if (m_loading) {
        m_passAfterLoad = true;
        return;
    }
    beginPass();
}

void SlideLibrary::passDone()
{
    m_pass.reset();
    m_imageTicket.reset();
    if (m_lock.held())
        clearWorkFolder();
    // The run ends once what it stored is in the published index.
    if (!m_changedSinceIndex.isEmpty() || m_indexBuilding) {
        m_publishWait.cancel();
        m_lastPublish.invalidate();
        publishIndex();
    }
    if (m_indexBuilding) {
        m_finishAfterIndex = true;
        return;
    }
    finishRun();
}

void SlideLibrary::finishRun()
{
    // And once what it stored is on disk.
    if (m_writesPending > 0)
        return afterWrites([this] { finishRun(); });
    if (m_rerun && m_started) {
        m_rerun = false;
        readSettings(); // as runRequested() does: the pass that follows keeps the lock
        beginPass();
        return;
    }
    m_running = false;
    m_activity = Activity::idle();
    releaseLock();
    Q_EMIT changed();
}
