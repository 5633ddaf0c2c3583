#include "Guardian.h"

#include "Clock.h"
#include "QuilloApp.h"
#include "SettingsStore.h"

#include <QPointer>

namespace {

const QString pausedKey = QStringLiteral("Paused");
const QString aiAppsKey = QStringLiteral("GuardAIApps");
const QString aiSitesKey = QStringLiteral("GuardAISites");
const QString terminalsKey = QStringLiteral("GuardTerminals");
const QString editorsKey = QStringLiteral("GuardEditors");
const QString dayKey = QStringLiteral("MaskedDay");
const QString secretsKey = QStringLiteral("MaskedSecretsToday");
const QString pastesKey = QStringLiteral("MaskedPastesToday");

// The switches that are on unless the user turned them off.
bool storedOr(const SettingsStore &store, const QString &key, bool fallback)
{
    const QJsonValue value = store.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// A text that is one token alone, as pasted at a login or token prompt.
bool isBareToken(const QString &text, const std::vector<SecretScanner::Finding> &findings)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || findings.size() != 1)
        return false;
    if (std::any_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.isSpace(); }))
        return false;
    const SecretScanner::Range whole{text.indexOf(trimmed), trimmed.size()};
    return findings.front().range == whole;
}

}

const QString Guardian::markerType = QStringLiteral("application/x-") + QuilloApp::bundlePrefix()
    + QStringLiteral(".ombrel.masked");
const QString Guardian::transientType = QStringLiteral("application/x-") + QuilloApp::bundlePrefix()
    + QStringLiteral(".transient");

Guardian::Guardian(Pasteboard &pasteboard, SettingsStore &defaults, const Clock &clock, Scheduler &scheduler, Hooks hooks,
                   QObject *parent)
    : QObject(parent)
    , m_pasteboard(pasteboard)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_scheduler(scheduler)
    , m_hooks(std::move(hooks))
    , m_stats(defaults, clock)
{
    m_isPaused = m_defaults.boolValue(pausedKey);
    m_guardsAIApps = storedOr(m_defaults, aiAppsKey, true);
    m_guardsAISites = storedOr(m_defaults, aiSitesKey, true);
    m_guardsTerminals = storedOr(m_defaults, terminalsKey, true);
    m_guardsEditors = m_defaults.boolValue(editorsKey);
    m_accessibilityGranted = m_hooks.isTrusted && m_hooks.isTrusted();
    m_pasteKeyProblem = m_hooks.pasteKeyProblem ? m_hooks.pasteKeyProblem() : QString();
    if (m_defaults.string(dayKey) == dayString(m_clock.now())) {
        m_secretsToday = int(m_defaults.integer(secretsKey));
        m_pastesToday = int(m_defaults.integer(pastesKey));
    }
    refreshAccess();
}

Guardian::~Guardian() = default;

void Guardian::setSwitch(bool &field, const QString &key, bool on)
{
    // Written every time, also when unchanged, so the store always holds what the user last chose.
    m_defaults.setValue(key, on);
    if (field == on)
        return;
    field = on;
    Q_EMIT changed();
}

void Guardian::setPaused(bool paused)
{
    setSwitch(m_isPaused, pausedKey, paused);
}

void Guardian::setGuardsAIApps(bool on)
{
    setSwitch(m_guardsAIApps, aiAppsKey, on);
}

void Guardian::setGuardsAISites(bool on)
{
    setSwitch(m_guardsAISites, aiSitesKey, on);
}

void Guardian::setGuardsTerminals(bool on)
{
    setSwitch(m_guardsTerminals, terminalsKey, on);
}

void Guardian::setGuardsEditors(bool on)
{
    setSwitch(m_guardsEditors, editorsKey, on);
}

bool Guardian::isOn(TargetGroup group) const
{
    switch (group) {
    case TargetGroup::AIApps: return m_guardsAIApps;
    case TargetGroup::Browsers: return m_guardsAISites;
    case TargetGroup::Terminals: return m_guardsTerminals;
    case TargetGroup::Editors: return m_guardsEditors;
    }
    return false;
}

QVariantList Guardian::recentList() const
{
    QVariantList list;
    for (const MaskedPaste &paste : m_recent)
        list.append(QVariant::fromValue(paste));
    return list;
}

void Guardian::setBypassNext(bool on)
{
    if (m_bypassNext == on)
        return;
    m_bypassNext = on;
    Q_EMIT changed();
}

Guardian::Outcome Guardian::handleCommandV(qint32 targetPID, std::optional<QDateTime> deadline)
{
    if (m_isPaused)
        return {Outcome::Paused};

    std::optional<FrontApp> app = m_hooks.appForPID ? m_hooks.appForPID(targetPID) : std::nullopt;
    if (!app)
        app = m_hooks.frontmost ? m_hooks.frontmost() : FrontApp{};
    const std::optional<TargetGroup> group = Targets::group(app->id);
    if (!group || !isOn(*group))
        return {Outcome::NotTarget};

    QString name = app->name.value_or(Targets::aiApps().value(app->id.value_or(QString())));
    if (name.isEmpty())
        name = QStringLiteral("this app");
    if (*group == TargetGroup::Browsers) {
        const WindowInspector::Info info = m_hooks.windowInfo ? m_hooks.windowInfo(app->pid.value_or(0)) : WindowInspector::Info{};
        const std::optional<QString> site = Targets::aiSite(info.url, info.title);
        if (!site)
            return {Outcome::NotTarget};
        QString browser = app->name.value_or(Targets::browsers().value(app->id.value_or(QString())));
        if (browser.isEmpty())
            browser = QStringLiteral("a browser");
        name = *site + QStringLiteral(" in ") + browser;
    }

    const QStringList types = m_pasteboard.types();
    if (!types.contains(Pasteboard::plainText))
        return {Outcome::NoText};
    // Our own write is still there: the same masked text is pasted again, and the restore waits
    // until this paste too has been served.
    if (types.contains(markerType)) {
        if (m_pending) {
            ++m_pending->pastes;
            m_pending->lastPaste = m_clock.now();
            scheduleRestore(m_pending->dueNow ? readPoll : restoreDelay);
        }
        return {Outcome::OwnMarker};
    }
    if (m_access != Access::Allowed)
        return {Outcome::NoAccess};
    const std::optional<QString> text = m_pasteboard.text();
    if (!text)
        return {Outcome::NoText};
    if (text->size() > SecretScanner::maximumLength)
        return {Outcome::TooLarge};
    if (isPast(deadline))
        return {Outcome::TimedOut};

    const SecretScanner::Result result = m_scanner.mask(*text);
    // A scan cut short is no proof the text is clean: the paste goes through as copied, and
    // says it was not checked.
    if (!result.complete)
        return {Outcome::TimedOut};
    if (result.findings.empty())
        return {Outcome::NothingFound};
    if (*group == TargetGroup::Terminals && isBareToken(*text, result.findings))
        return {Outcome::BareToken};
    if (m_bypassNext) {
        m_bypassNext = false;
        Q_EMIT changed();
        return {Outcome::Bypassed};
    }
    // The key has gone on (or is about to) with the clipboard as it is: writing now would mask
    // a later paste instead of this one, and race the app reading the clipboard for this one.
    // Once claimed, the key waits for the write however long it takes.
    if (isPast(deadline) || (m_hooks.keepPasteHeld && !m_hooks.keepPasteHeld()))
        return {Outcome::TimedOut};

    PasteboardItem saved = m_pasteboard.item();
    PasteboardItem masked;
    masked.set(Pasteboard::plainText, result.text.toUtf8());
    masked.set(transientType, {});
    // Clipboard managers know no transient type of ours, but they all skip a copy that a
    // password manager marks as secret: the masked copy stays out of their history.
    masked.set(Pasteboard::concealed, QByteArrayLiteral("secret"));
    masked.set(markerType, {});
    m_pasteboard.write(masked);
    const qint64 changeCount = m_pasteboard.changeCount();
    if (m_hooks.releasePaste)
        m_hooks.releasePaste(); // the app may paste while the rest is recorded

    MaskedPaste paste{QUuid::createUuid(), m_clock.now(), name, int(result.findings.size()), result.labels(), false};
    // A waiting restore is replaced: someone wrote after the earlier masked write (or its marker
    // would have stopped us above), and the content just saved is the newest.
    m_pending = PendingRestore{std::move(saved), changeCount, result.text, paste.id};
    m_pending->readsAtWrite = m_pasteboard.textReadsServed();
    m_pending->lastPaste = m_clock.now();
    scheduleRestore(restoreDelay);

    record(paste);
    if (onMasked)
        onMasked(paste);
    return {Outcome::Masked, paste.count};
}

bool Guardian::isPast(const std::optional<QDateTime> &deadline) const
{
    return deadline && m_clock.now() >= *deadline;
}

bool Guardian::stillHoldsMaskedWrite(const PendingRestore &pending) const
{
    if (m_pasteboard.changeCount() == pending.changeCount)
        return true;
    // A clipboard keeper may take the copy over with the same content; that is still our write.
    return m_pasteboard.text() == pending.maskedText;
}

void Guardian::scheduleRestore(double seconds)
{
    QPointer<Guardian> self(this);
    m_pending->work = m_scheduler.after(seconds, [self] {
        if (self)
            self->restoreWhenServed();
    });
}

bool Guardian::awaitsRead(const PendingRestore &pending) const
{
    const std::optional<qint64> served = m_pasteboard.textReadsServed();
    if (!served || !pending.readsAtWrite)
        return false; // this clipboard cannot tell; the delay alone stands
    return *served - *pending.readsAtWrite < pending.pastes;
}

void Guardian::restoreWhenServed()
{
    if (!m_pending)
        return;
    // The key of the newest paste went on over the masked copy, but the app reads the clipboard
    // only afterwards: the original must not be back before it did. An app that never reads
    // (a field that takes no text) is waited for only so long.
    if (awaitsRead(*m_pending) && m_pending->lastPaste.msecsTo(m_clock.now()) < qint64(readWait * 1000.0)) {
        scheduleRestore(readPoll);
        return;
    }
    PendingRestore pending = std::move(*m_pending);
    m_pending.reset();
    runRestore(std::move(pending));
}

void Guardian::runRestore(PendingRestore pending)
{
    pending.work.cancel();
    if (stillHoldsMaskedWrite(pending)) { // else someone copied something since; the newer copy stays
        const std::optional<QByteArray> text = pending.saved.data(Pasteboard::plainText);
        m_pasteboard.write(pending.saved);
        m_restored = Restored{pending.pasteId, m_pasteboard.changeCount(),
                              text ? std::optional<QString>(QString::fromUtf8(*text)) : std::nullopt};
    }
    for (const auto &call : pending.afterwards)
        call();
}

void Guardian::restoreNow()
{
    if (!m_pending)
        return;
    PendingRestore pending = std::move(*m_pending);
    m_pending.reset();
    runRestore(std::move(pending));
}

bool Guardian::holdsOriginalOf(const QUuid &pasteId) const
{
    if (!m_restored || m_restored->pasteId != pasteId)
        return false;
    if (m_pasteboard.changeCount() == m_restored->changeCount)
        return true;
    return m_restored->text && m_pasteboard.text() == m_restored->text;
}

void Guardian::pasteOriginal()
{
    refreshAccessibility();
    if (!m_accessibilityGranted)
        return;

    QUuid candidate;
    if (!m_recent.empty() && m_recent.front().date.msecsTo(m_clock.now()) < qint64(originalWindow * 1000.0))
        candidate = m_recent.front().id;

    QPointer<Guardian> self(this);
    const auto post = [self, candidate] {
        if (!self || !self->m_hooks.sendPaste)
            return;
        // What is on the clipboard when the paste is posted is what the app pastes: only when
        // that is this paste's original does the entry say so.
        const bool original = !candidate.isNull() && self->holdsOriginalOf(candidate);
        if (self->m_hooks.sendPaste() && original)
            self->markOriginalPasted(candidate);
    };
    const auto postOnRelease = [self, post] {
        if (!self)
            return;
        if (self->m_hooks.waitForRelease)
            self->m_hooks.waitForRelease(post);
        else
            post();
    };
    if (!m_pending) {
        postOnRelease();
        return;
    }
    // The user's content goes back at once; only a masked paste the app has not read yet is
    // waited for, so that it is not served the original.
    m_pending->dueNow = true;
    m_pending->afterwards.push_back(postOnRelease);
    restoreWhenServed();
}

void Guardian::markOriginalPasted(const QUuid &pasteId)
{
    for (MaskedPaste &paste : m_recent) {
        if (paste.id == pasteId && !paste.originalPasted) {
            paste.originalPasted = true;
            Q_EMIT changed();
            return;
        }
    }
}

void Guardian::refreshAccess()
{
    const QString problem = m_hooks.clipboardProblem ? m_hooks.clipboardProblem() : QString();
    const Access access = problem.isEmpty() ? Access::Allowed : Access::Denied;
    if (access == m_access)
        return;
    m_access = access;
    Q_EMIT changed();
}

void Guardian::refreshAccessibility()
{
    const bool trusted = m_hooks.isTrusted && m_hooks.isTrusted();
    // The layout can change at any time; it is read with the keyboard's state.
    const QString problem = m_hooks.pasteKeyProblem ? m_hooks.pasteKeyProblem() : QString();
    if (trusted == m_accessibilityGranted && problem == m_pasteKeyProblem)
        return;
    m_accessibilityGranted = trusted;
    m_pasteKeyProblem = problem;
    Q_EMIT changed();
}

void Guardian::rollDayIfNeeded()
{
    if (m_defaults.string(dayKey) == dayString(m_clock.now()))
        return;
    if (m_secretsToday == 0 && m_pastesToday == 0)
        return;
    m_secretsToday = 0;
    m_pastesToday = 0;
    Q_EMIT changed();
}

void Guardian::record(const MaskedPaste &paste)
{
    m_recent.insert(m_recent.begin(), paste);
    if (m_recent.size() > recentLimit)
        m_recent.resize(recentLimit);

    const QString today = dayString(m_clock.now());
    if (!m_defaults.contains(dayKey) || m_defaults.string(dayKey) != today) {
        m_defaults.setValue(dayKey, today);
        m_secretsToday = 0;
        m_pastesToday = 0;
    }
    m_secretsToday += paste.count;
    m_pastesToday += 1;
    m_defaults.setValue(secretsKey, m_secretsToday);
    m_defaults.setValue(pastesKey, m_pastesToday);
    m_stats.record(paste.count);
    Q_EMIT changed();
}

QString Guardian::dayString(const QDateTime &date)
{
    const QDate day = date.toLocalTime().date();
    return QString::number(day.year()) + QLatin1Char('-') + QString::number(day.month()) + QLatin1Char('-')
        + QString::number(day.day());
}
