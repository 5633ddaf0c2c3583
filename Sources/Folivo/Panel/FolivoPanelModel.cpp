/*
 * Gives the panel its values and passes its requests on to the slide library, the hot key and the
 * settings. Values are worked out from those on each call, apart from the measured index size,
 * which is kept here. The `changed` signals of the library and the hot key are passed on as the
 * model's own, and that one signal covers all the properties. Changes to the library's settings go
 * through a copy handed back whole with setSettings().
 */
#include "FolivoPanelModel.h"

#include "FolivoPanelTexts.h"
#include "HotKey.h"
#include "KeynoteBridge.h"
#include "Clock.h"
#include "Paths.h"
#include "Platform.h"
#include "SettingsStore.h"
#include "SlideLibrary.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
namespace Texts = FolivoPanelTexts;

namespace {
// How long after a scan showing the panel again asks for no new pass.
constexpr double staleAfter = 300;
// The delay checkNow() gives scheduleRefresh().
constexpr double requestDelay = 0.3;
} // namespace

// The library, hot key, settings and platform are used for as long as the model lives and are not
// owned by it, so they must outlive it.
FolivoPanelModel::FolivoPanelModel(SlideLibrary &library, HotKey &hotKey, SettingsStore &prefs, Platform &platform,
                                   QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_hotKey(hotKey)
    , m_prefs(prefs)
    , m_platform(platform)
{
    connect(&m_library, &SlideLibrary::changed, this, &FolivoPanelModel::changed);
    connect(&m_hotKey, &HotKey::changed, this, &FolivoPanelModel::changed);
}

FolivoPanelModel::~FolivoPanelModel() = default;

bool FolivoPanelModel::started() const
{
    return m_library.started();
}

QString FolivoPanelModel::slideCount() const
{
    return Texts::slideCount(m_library.index()->rowCount());
}

QString FolivoPanelModel::slidesUnit() const
{
    return Texts::slidesUnit(m_library.index()->rowCount());
}

QString FolivoPanelModel::deckLine() const
{
    // The decks are copied out of a hash, so their order here means nothing and may differ between
    // calls.
    const std::vector<DeckRecord> decks(m_library.decks().cbegin(), m_library.decks().cend());
    return Texts::deckLine(decks, m_library.activity().kind == SlideLibrary::Activity::Kind::idle);
}

// Loading and scanning look the same to the panel; only activityText() tells them apart. The
// switch names each kind and has no default, so a compiler can warn when a kind is added and not
// handled.
FolivoPanelModel::Activity FolivoPanelModel::activity() const
{
    switch (m_library.activity().kind) {
    case SlideLibrary::Activity::Kind::indexing:
        return Activity::Indexing;
    case SlideLibrary::Activity::Kind::readingImages:
        return Activity::ReadingImages;
    case SlideLibrary::Activity::Kind::loading:
    case SlideLibrary::Activity::Kind::scanning:
        return Activity::Scanning;
    case SlideLibrary::Activity::Kind::idle:
        break;
    }
    return Activity::Idle;
}

double FolivoPanelModel::progress() const
{
    const SlideLibrary::Activity &now = m_library.activity();
    // The divisor is at least 1, so a pass whose total is still 0 shows 0 and not a division by
    // zero; 3 of 12 gives 0.25.
    return double(now.done) / double(std::max(now.total, 1));
}

QString FolivoPanelModel::activityText() const
{
    const SlideLibrary::Activity &now = m_library.activity();
    switch (now.kind) {
    case SlideLibrary::Activity::Kind::indexing:
        return Texts::indexingLine(now.done, now.total, now.current);
    case SlideLibrary::Activity::Kind::readingImages:
        return Texts::readingImagesLine(now.done, now.total);
    case SlideLibrary::Activity::Kind::loading:
        return Texts::loadingLine();
    case SlideLibrary::Activity::Kind::scanning:
        return Texts::scanningLine();
    case SlideLibrary::Activity::Kind::idle:
        break;
    }
    // When nothing is going on, the line tells of the last scan, measured against the platform's
    // clock. It is right only at the moment it is asked for, which is why appeared() emits
    // `changed`.
    return Texts::checkedLine(m_library.lastScan(), m_platform.clock().now());
}

namespace {
// The four blocker properties each build the box afresh and take one string from it, so they agree
// as long as the blocker stays the same. Without a blocker the box is a default one.
Texts::BlockerBox boxFor(const SlideLibrary::Blocker &blocker)
{
    const QString app = KeynoteBridge::appName();
    switch (blocker.kind) {
    case SlideLibrary::Blocker::Kind::keynoteOpen:
        return Texts::keynoteOpenBox(blocker.waiting, app);
    case SlideLibrary::Blocker::Kind::keynoteStuck:
        return Texts::keynoteStuckBox(blocker.deck, app);
    case SlideLibrary::Blocker::Kind::notAuthorized:
        return Texts::notAuthorizedBox(app);
    case SlideLibrary::Blocker::Kind::none:
        break;
    }
    return {};
}
} // namespace

bool FolivoPanelModel::blocked() const
{
    return m_library.blocker().kind != SlideLibrary::Blocker::Kind::none;
}

QString FolivoPanelModel::blockerSymbol() const
{
    return boxFor(m_library.blocker()).symbol;
}

QString FolivoPanelModel::blockerTitle() const
{
    return boxFor(m_library.blocker()).title;
}

QString FolivoPanelModel::blockerMessage() const
{
    return boxFor(m_library.blocker()).message;
}

QString FolivoPanelModel::blockerButton() const
{
    return boxFor(m_library.blocker()).button;
}

QString FolivoPanelModel::partialLabel() const
{
    const auto count = int(m_library.partialDecks().size());
    return count == 0 ? QString() : Texts::partialDecksLabel(count);
}

// Lists the first decks up to partialDecksListed, with the file name in place of the whole path.
// moreDecksLine() and partialLabel() are given the count of all of them, not of those listed here.
QVariantList FolivoPanelModel::partialDecks() const
{
    QVariantList out;
    for (const DeckRecord &deck : m_library.partialDecks()) {
        if (out.size() == Texts::partialDecksListed)
            break;
        out << QVariantMap{{u"id"_s, deck.id},
                           {u"name"_s, QFileInfo(deck.path).fileName()},
                           {u"note"_s, Texts::partialDeckNote(deck.note)}};
    }
    return out;
}

QString FolivoPanelModel::moreDecksLine() const
{
    return Texts::moreDecksLine(int(m_library.partialDecks().size()));
}

QVariantList FolivoPanelModel::folders() const
{
    QVariantList out;
    // "folder" is the entry exactly as the settings hold it, and removeFolder() needs it back
    // unchanged; the name is for show.
    for (const QString &folder : m_library.settings().folders)
        out << QVariantMap{{u"folder"_s, folder}, {u"name"_s, Texts::folderName(folder)}, {u"icon"_s, Texts::folderIcon(folder)}};
    return out;
}

bool FolivoPanelModel::includePDFs() const
{
    return m_library.settings().includePDFs;
}

// Setting the value it already has stops here, so setSettings() is not called for nothing. The
// model emits nothing itself and relies on the library's signal. setReadImageText() works the same
// way.
void FolivoPanelModel::setIncludePDFs(bool on)
{
    SlideLibrary::Settings settings = m_library.settings();
    if (settings.includePDFs == on)
        return;
    settings.includePDFs = on;
    m_library.setSettings(settings);
}

bool FolivoPanelModel::readImageText() const
{
    return m_library.settings().readImageText;
}

void FolivoPanelModel::setReadImageText(bool on)
{
    SlideLibrary::Settings settings = m_library.settings();
    if (settings.readImageText == on)
        return;
    settings.readImageText = on;
    m_library.setSettings(settings);
}

// The position of a label is the number shortcutIndex() returns, chooseShortcut() takes and the
// settings store.
QStringList FolivoPanelModel::shortcutLabels() const
{
    QStringList out;
    for (const HotKey::Choice &choice : HotKey::choices())
        out << choice.label;
    return out;
}

// With nothing stored the first choice counts as chosen. A stored value that is no integer or lies
// outside the choices gives -1, no selection: with four choices 3 stays 3, and 4 becomes -1.
int FolivoPanelModel::shortcutIndex() const
{
    const std::optional<qint64> stored = SettingsStore::asInteger(m_prefs.value(HotKey::settingKey));
    if (!m_prefs.contains(HotKey::settingKey))
        return 0;
    return stored && *stored >= 0 && *stored < qint64(HotKey::choices().size()) ? int(*stored) : -1;
}

QString FolivoPanelModel::shortcutLabel() const
{
    return HotKey::choice(m_prefs).label;
}

bool FolivoPanelModel::shortcutTaken() const
{
    // Goes by the registration alone and says nothing about what stands in its way.
    return !m_hotKey.isRegistered();
}

QString FolivoPanelModel::indexSize() const
{
    // Empty until the first measurement is in; a measured size of 0 still gets its line.
    return m_indexBytes ? Texts::indexSizeLine(*m_indexBytes) : QString();
}

QString FolivoPanelModel::welcomeCaption() const
{
    return Texts::welcomeCaption(KeynoteBridge::appName());
}

QString FolivoPanelModel::appName() const
{
    return KeynoteBridge::appName();
}

// Called each time the panel is shown. start() comes first, so the check for an old scan meets a
// library that was asked to start.
void FolivoPanelModel::appeared()
{
    m_library.start();
    m_library.refreshIfStale(staleAfter);
    // The relative time of the last scan is told afresh.
    Q_EMIT changed();
}

void FolivoPanelModel::startIndexing()
{
    m_library.setStarted();
}

void FolivoPanelModel::checkNow()
{
    m_library.scheduleRefresh(requestDelay);
}

// One button serves each blocker: an open Keynote is used at once, and in every other case, even
// when the blocker has gone meanwhile, the library is told to resume.
void FolivoPanelModel::resolveBlocker()
{
    if (m_library.blocker().kind == SlideLibrary::Blocker::Kind::keynoteOpen)
        m_library.useKeynoteNow();
    else
        m_library.resume();
}

void FolivoPanelModel::showSearch()
{
    // The action is set from outside and may be empty; calling an empty std::function throws.
    if (actions.showSearch)
        actions.showSearch();
}

void FolivoPanelModel::removeFolder(const QString &folder)
{
    SlideLibrary::Settings settings = m_library.settings();
    // removeAll() tells how many entries went, so a folder that is not in the list leaves the
    // settings alone.
    if (settings.folders.removeAll(folder) > 0)
        m_library.setSettings(settings);
}

// Brings the chosen paths into the form the settings use and returns those that are new, in the
// order chosen. "/home/me/Talks/" and "/home/me/./Talks" both clean to "/home/me/Talks", so they
// give one entry. `current` must already be in the form tildePath() writes, as it is compared text
// by text.
QStringList FolivoPanelModel::foldersToAdd(const QStringList &chosen, const QStringList &current, const QString &home)
{
    QStringList out;
    for (const QString &path : chosen) {
        const QString folder = tildePath(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), home);
        if (!current.contains(folder) && !out.contains(folder))
            out << folder;
    }
    return out;
}

void FolivoPanelModel::addFolder()
{
    if (!actions.chooseFolders)
        return;
    const QStringList chosen = actions.chooseFolders();
    const QString home = m_platform.paths().userFolder(Paths::UserFolder::Home);
    for (const QString &folder : foldersToAdd(chosen, m_library.settings().folders, home)) {
        // The settings are read again in each round, so they include the folder added in the round
        // before.
        SlideLibrary::Settings settings = m_library.settings();
        settings.folders << folder;
        m_library.setSettings(settings);
    }
}

// An index outside the choices is ignored. The comparison is with what is stored, not with
// shortcutIndex(): when nothing is stored, choosing 0 still writes it.
void FolivoPanelModel::chooseShortcut(int index)
{
    if (index < 0 || index >= int(HotKey::choices().size()))
        return;
    const std::optional<qint64> stored = SettingsStore::asInteger(m_prefs.value(HotKey::settingKey));
    if (stored && *stored == index)
        return;
    m_prefs.setValue(HotKey::settingKey, index);
    // registerKey() is given no choice, so the new one must be in the settings before this call.
    // `changed` follows last, when both the label and the registration can be read afresh.
    m_hotKey.registerKey();
    Q_EMIT changed();
}

// One measurement runs at a time. Requests that arrive meanwhile only set a flag, so three of them
// lead to one more measurement, not three.
void FolivoPanelModel::measureIndex()
{
    if (m_measuring) {
        m_measureAgain = true;
        return;
    }
    m_measuring = true;
    // Measured behind the library's writes: after a rebuild, once the old decks are gone.
    m_library.measureCache(this, [this](qint64 bytes) {
        // Must be cleared before measureIndex() is called again below, or that call would only set
        // the flag and nothing would be measured any more.
        m_measuring = false;
        m_indexBytes = bytes;
        Q_EMIT changed();
        // Reads the flag and clears it in one step, so the repeat does not ask for another by
        // itself.
        if (std::exchange(m_measureAgain, false))
            measureIndex();
    });
}

void FolivoPanelModel::rebuild()
{
    m_library.rebuild();
    // If a measurement is already under way, its figure may be from before the rebuild; the flag
    // then brings a second one that replaces it.
    measureIndex();
}
