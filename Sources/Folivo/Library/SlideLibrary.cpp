/*
 * Holds the slide library together: callers talk to this class, and it hands their requests to the
 * store, the pass scheduler or the slide actions. It keeps for itself the settings, the published
 * activity, blocker and notice, the paths under the support directory, and two workers, one for
 * passes and one for work beside them. Changes to the published state are announced by changed().
 * The parts refer back to this object and the scheduler also to the store, so the store is made
 * before the scheduler and goes after it.
 */
#include "SlideLibrary.h"

#include "PassScheduler.h"
#include "SlideActions.h"
#include "SlideStore.h"

#include "DeckIndexer.h"
#include "KeynoteBridge.h"
#include "OfficeBridge.h"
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
// Taken from the scheduler so that both wait equally long before a requested pass.
constexpr double requestDelay = PassScheduler::requestDelay;
} // namespace

// A bridge passed in is used as it is; only one made here gets an openFile that goes through the
// platform's workspace. The settings are read before the parts are made, so these find them in
// place.
SlideLibrary::SlideLibrary(QString supportDirectory, SettingsStore &defaults, std::shared_ptr<KeynoteBridge> keynote,
                           Platform &platform, QObject *parent)
    : QObject(parent)
    , m_supportDirectory(QDir::cleanPath(supportDirectory))
    , m_defaults(defaults)
    , m_keynote(std::move(keynote))
    , m_platform(platform)
    , m_passWorker(std::make_unique<Worker>(u"Folivo pass"_s, 1, Worker::Mode::Thread, Worker::Ending::DropQueued))
    , m_besideWorker(std::make_unique<Worker>(u"Folivo beside"_s, std::max(QThread::idealThreadCount(), 1)))
{
    if (!m_keynote) {
        m_keynote = OfficeBridge::make(m_platform.processes(), workFolder());
        m_keynote->openFile = [&workspace = m_platform.workspace()](const QString &path) { return workspace.open(path); };
    }
    readSettings();
    m_actions = std::make_unique<SlideActions>(*this);
    m_store = std::make_unique<SlideStore>(*this);
    m_passes = std::make_unique<PassScheduler>(*this, *m_store);
}

// The scheduler goes first because it holds a reference to the store. Both workers are then ended
// on a thread of their own, so a long read cannot hold up the caller for more than two seconds.
SlideLibrary::~SlideLibrary()
{
    // The pass stops, and the store finishes its writes.
    m_passes.reset();
    m_store.reset();
    // A deck being read is dropped; one that takes longer than this is left to finish on its own.
    // Its results find no library to go to, and its job holds nothing of the library's.
    auto gone = std::make_shared<std::promise<void>>();
    // A future taken from a promise does not block when destroyed, unlike one from std::async, so
    // leaving after the timeout really leaves. The promise is shared with the thread, which may
    // set it after this destructor has returned.
    std::future<void> workersGone = gone->get_future();
    std::thread([pass = std::move(m_passWorker), beside = std::move(m_besideWorker), gone]() mutable {
        pass.reset();
        beside.reset();
        gone->set_value();
    }).detach();
    workersGone.wait_for(std::chrono::seconds(2));
}

// The job runs on the worker and returns a second function, the part that takes its result
// further. Drawing for a copy or a drag goes beside the pass, so it does not queue behind a deck
// being read.
void SlideLibrary::postToWorker(std::function<std::function<void()>()> job, bool besidePass)
{
    (besidePass ? *m_besideWorker : *m_passWorker).run(this, std::move(job));
}

// Goes to the pass worker, so removing a large folder does not block the caller. The job captures
// only the path and needs nothing of the library.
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

// A PDF deck is its own document; any other kind has its converted copy in the deck's folder. The
// path is made without checking that the file exists.
QString SlideLibrary::pdfURL(const DeckRecord &record) const
{
    return record.kind == DeckKind::pdf ? record.path : deckFolder(record.id) + u"/deck.pdf"_s;
}

// Whole folder names are compared: "/a/Slides2/x" starts with "/a/Slides", but the next character
// is "2" and not a slash, so it is outside. The root must have no slash at its end, which
// cleanPath() in roots() sees to; "/" is the exception and has its own test.
bool SlideLibrary::insideRoot(const QString &path, const QString &root)
{
    if (root == u"/"_s)
        return path.startsWith(u'/');
    return path == root || (path.startsWith(root) && path.size() > root.size() && path.at(root.size()) == u'/');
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

// Unlike activity and blocker, a notice is announced even if it equals the last one, so the same
// message can be shown twice in a row.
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

// Calling it again still saves the flag and asks for a pass; only the signal is limited to the
// first time.
void SlideLibrary::setStarted()
{
    m_defaults.setValue(didStartKey, true);
    if (!m_started) {
        m_started = true;
        Q_EMIT changed();
    }
    scheduleRefresh(requestDelay);
}

// The new settings are in place before changed() goes out, so whoever listens reads the new
// values. Only a change of folders or of the PDF choice asks for a pass here; a change of
// readImageText alone is saved and announced.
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

// A stored list of folders is taken even if it is empty; only a missing one is replaced by the
// default roots, written with a tilde. The two switches count as on unless a real boolean is
// stored. Nothing is announced if all values are as before.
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

// The started flag is not among these; setStarted() saves it.
void SlideLibrary::saveSettings()
{
    m_defaults.setValue(foldersKey, QJsonArray::fromStringList(m_settings.folders));
    m_defaults.setValue(includePDFsKey, m_settings.includePDFs);
    m_defaults.setValue(readImageTextKey, m_settings.readImageText);
}

// Newest first; an empty filter takes every deck. Decks modified at the same moment keep the order
// in which the hash gave them, which is not a fixed one.
std::vector<DeckRecord> SlideLibrary::sortedDecks(const std::function<bool(const DeckRecord &)> &which) const
{
    // Only the decks asked for are copied: the panel asks for the partial ones on every change.
    std::vector<DeckRecord> out;
    for (const DeckRecord &deck : decks()) {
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

// With a home of /home/me, "~/Slides" becomes "/home/me/Slides": mid(1) drops only the tilde and
// keeps the slash. The list is worked out on each call, so it follows the settings at once.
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

// The parts' state and operations.

const QHash<QString, DeckRecord> &SlideLibrary::decks() const
{
    return m_store->decks();
}

// Shared ownership lets a search go on with the index it took, even if the store moves on to
// another.
std::shared_ptr<const SearchIndex> SlideLibrary::index() const
{
    return m_store->index();
}

bool SlideLibrary::running() const
{
    return m_passes->running();
}

bool SlideLibrary::loading() const
{
    return m_store->loading();
}

bool SlideLibrary::keynoteInUse() const
{
    return m_passes->keynoteInUse();
}

int SlideLibrary::storesMade() const
{
    return m_store->storesMade();
}

void SlideLibrary::start()
{
    m_passes->start();
}

void SlideLibrary::stop()
{
    m_passes->stop();
}

void SlideLibrary::scheduleRefresh(double delay)
{
    m_passes->scheduleRefresh(delay);
}

void SlideLibrary::refreshIfStale(double age)
{
    m_passes->refreshIfStale(age);
}

void SlideLibrary::resume()
{
    m_passes->resume();
}

void SlideLibrary::useKeynoteNow()
{
    m_passes->useKeynoteNow();
}

// The work receives a release function. SlideActions calls it as soon as the bridge has answered,
// before it sets notices or runs callbacks.
void SlideLibrary::withKeynote(std::function<void(std::function<void()>)> work)
{
    m_passes->withKeynote(std::move(work));
}

void SlideLibrary::rebuild()
{
    m_passes->rebuild();
}

qint64 SlideLibrary::cacheSize() const
{
    return m_store->cacheSize();
}

void SlideLibrary::measureCache(QObject *receiver, std::function<void(qint64)> done)
{
    m_store->measureCache(receiver, std::move(done));
}

// Can be called from any thread, as SlideActions guards its pictures with a mutex.
QImage SlideLibrary::thumbnail(const SlideRef &ref) const
{
    return m_actions->thumbnail(ref);
}

// For the GUI thread only, as is highlights(): both use the open documents, which have no lock.
// The returned page shares its document, so it outlasts an eviction from the cache.
std::optional<SlideLibrary::Page> SlideLibrary::page(const SlideRef &ref)
{
    return m_actions->page(ref);
}

void SlideLibrary::copy(const SlideRef &ref, std::function<void(bool)> done)
{
    m_actions->copy(ref, std::move(done));
}

void SlideLibrary::open(const SlideRef &ref, std::function<void()> done)
{
    m_actions->open(ref, std::move(done));
}

void SlideLibrary::insert(const SlideRef &ref, std::function<void(bool)> done)
{
    m_actions->insert(ref, std::move(done));
}

void SlideLibrary::reveal(const SlideRef &ref)
{
    m_actions->reveal(ref);
}

void SlideLibrary::dragFile(const SlideRef &ref, std::function<void(std::optional<SlideDragFile>)> done)
{
    m_actions->dragFile(ref, std::move(done));
}

std::optional<SlideRecord> SlideLibrary::slide(const SlideRef &ref) const
{
    return m_actions->slide(ref);
}

QList<QRectF> SlideLibrary::highlights(const SlideRef &ref, const QStringList &words)
{
    return m_actions->highlights(ref, words);
}
