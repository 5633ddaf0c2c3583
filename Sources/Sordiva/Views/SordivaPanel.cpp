/*
 * Translates between the mute engine and the plain numbers, strings, lists and maps that QML can
 * bind to. Getters read the engine afresh and let SordivaText word or judge the result; without an
 * engine they return a neutral fallback. Setters pass the change to the engine and emit nothing
 * themselves: bindings refresh when the engine's own changed signal is forwarded. Only swapping
 * the engine emits changed directly.
 */
#include "SordivaPanel.h"

#include "SordivaText.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

void SordivaPanel::setEngine(MuteEngine *engine)
{
    if (engine == m_engine)
        return;
    // The old engine may live on, so its signal must be cut before the pointer moves, or it would
    // keep refreshing a panel that no longer shows it. On a handle that is empty or already
    // disconnected this does nothing.
    disconnect(m_connection);
    m_engine = engine;
    if (engine)
        m_connection = connect(engine, &MuteEngine::changed, this, &SordivaPanel::changed);
    // Every engine-backed property depends on which engine is set, so all are announced together,
    // also when the new engine is null.
    Q_EMIT changed();
}

int SordivaPanel::page() const
{
    // The cast carries the page over by number, so what SordivaText returns must count in the same
    // order as Page.
    return m_engine ? int(SordivaText::page(m_engine->micAccess())) : Main;
}

int SordivaPanel::dot() const
{
    return m_engine ? int(SordivaText::dot(m_engine->isMuted(), m_engine->status())) : Idle;
}

QString SordivaPanel::statusTitle() const
{
    if (!m_engine)
        return {};
    return SordivaText::statusTitle(SordivaText::current(m_engine->isMuted(), m_engine->events()), m_engine->status(),
                                    m_engine->micUser());
}

QString SordivaPanel::statusSubtitle() const
{
    return m_engine ? SordivaText::statusSubtitle(m_engine->isMuted(), m_engine->holdSeconds(), m_engine->status()) : QString();
}

bool SordivaPanel::paused() const
{
    return m_engine && m_engine->isPaused();
}

void SordivaPanel::setPaused(bool paused)
{
    if (m_engine)
        m_engine->setPaused(paused);
}

QString SordivaPanel::todayNumber() const
{
    // Formatted by the default locale, which may group digits: 1234 reads "1,234" in US English.
    return QLocale().toString(m_engine ? m_engine->todayTotal() : 0);
}

QString SordivaPanel::todayUnit() const
{
    return SordivaText::todayUnit(m_engine ? m_engine->todayTotal() : 0);
}

QString SordivaPanel::todayCaption() const
{
    return m_engine ? SordivaText::todayCaption(m_engine->todayTotal(), m_engine->todayBreakdown())
                    : SordivaText::todayCaption(0, {});
}

QVariantList SordivaPanel::recent() const
{
    QVariantList list;
    if (!m_engine)
        return list;
    // The string keys are the contract with the QML delegates: renaming one here breaks the lookup
    // there without a compile error.
    for (const SordivaText::RecentRow &row : SordivaText::recentRows(m_engine->events()))
        list.append(QVariantMap{{u"time"_s, row.time}, {u"title"_s, row.title}, {u"length"_s, row.length}, {u"open"_s, row.open}});
    return list;
}

bool SordivaPanel::liveCheck() const
{
    return m_engine && m_engine->liveCheck();
}

void SordivaPanel::setLiveCheck(bool on)
{
    // An unchanged value is not passed on, so hidden() can switch the check off without asking
    // whether it was on.
    if (m_engine && m_engine->liveCheck() != on)
        m_engine->setLiveCheck(on);
}

QVariantList SordivaPanel::liveLabels() const
{
    QVariantList list;
    if (!m_engine)
        return list;
    // Both forms of the confidence are sent: the percent as finished text, the raw number for
    // calculations such as barWidth(). The mutes flag is worked out from this label and its
    // confidence alone.
    for (const MuteEngine::LiveLabel &live : m_engine->liveLabels())
        list.append(QVariantMap{{u"label"_s, live.label},
                                {u"name"_s, SordivaText::labelName(live.label)},
                                {u"percent"_s, QString::number(SordivaText::percent(live.confidence)) + u"%"_s},
                                {u"confidence"_s, live.confidence},
                                {u"mutes"_s, SordivaText::mutes(live.label, live.confidence)},
                                {u"accessibleText"_s, SordivaText::labelAccessibleText(live.label, live.confidence)}});
    return list;
}

QString SordivaPanel::liveWaiting() const
{
    return m_engine ? SordivaText::liveWaitingText(m_engine->status()) : QString();
}

QString SordivaPanel::liveNote() const
{
    return m_engine ? SordivaText::liveNote(m_engine->isProtecting(), m_engine->isPaused()).value_or(QString()) : QString();
}

bool SordivaPanel::showsAlwaysNote() const
{
    return m_engine && m_engine->mode() == MuteEngine::ListenMode::Always && !m_engine->isPaused();
}

QString SordivaPanel::lastError() const
{
    return m_engine ? m_engine->lastError().value_or(QString()) : QString();
}

QVariantList SordivaPanel::groups() const
{
    QVariantList list;
    // Rows follow Sound::allGroups(), and setGroup() takes a position in that same order. Without
    // an engine the rows are still listed, all switched off.
    for (SoundGroup group : Sound::allGroups())
        list.append(QVariantMap{{u"title"_s, Sound::title(group)},
                                {u"on"_s, m_engine && m_engine->enabledGroups().count(group) > 0}});
    return list;
}

void SordivaPanel::setGroup(int index, bool on)
{
    if (!m_engine || index < 0 || index >= int(Sound::allGroups().size()))
        return;
    // Works on a copy and hands the whole set back, since the engine takes the set and not a
    // single change. With Coughs and Dogs enabled, switching Dogs off passes on a set holding just
    // Coughs; repeating it changes nothing in the set.
    std::set<SoundGroup> groups = m_engine->enabledGroups();
    const SoundGroup group = Sound::allGroups()[size_t(index)];
    if (on)
        groups.insert(group);
    else
        groups.erase(group);
    m_engine->setEnabledGroups(groups);
}

QStringList SordivaPanel::holdTitles() const
{
    QStringList titles;
    for (double choice : MuteEngine::holdChoices())
        titles.append(Format::seconds(choice));
    return titles;
}

int SordivaPanel::holdIndex() const
{
    if (!m_engine)
        return -1;
    // Bound to one name so that begin and end belong to the same container.
    const auto &choices = MuteEngine::holdChoices();
    // Compares doubles exactly, which suits values picked from this same list. A hold length that
    // is not one of the choices gives -1, meaning no selection.
    const auto found = std::find(choices.begin(), choices.end(), m_engine->holdSeconds());
    return found == choices.end() ? -1 : int(found - choices.begin());
}

void SordivaPanel::setHoldIndex(int index)
{
    if (m_engine && index >= 0 && index < int(MuteEngine::holdChoices().size()))
        m_engine->setHoldSeconds(MuteEngine::holdChoices()[size_t(index)]);
}

bool SordivaPanel::alwaysMode() const
{
    return m_engine && m_engine->mode() == MuteEngine::ListenMode::Always;
}

void SordivaPanel::setAlwaysMode(bool always)
{
    if (m_engine)
        m_engine->setMode(always ? MuteEngine::ListenMode::Always : MuteEngine::ListenMode::DuringCalls);
}

ShareCardContent SordivaPanel::weekCard() const
{
    if (!m_engine)
        return {};
    // The lambda picks the noun for the count: 1 gives "sound", while 0 and 2 give "sounds".
    return ShareCardContent::weekly(
        m_engine->stats(), [](qint64 count) { return count == 1 ? u"sound"_s : u"sounds"_s; }, u"muted on calls"_s);
}

void SordivaPanel::shown()
{
    if (m_engine)
        m_engine->refreshMicAccess();
}

void SordivaPanel::hidden()
{
    setLiveCheck(false);
}

void SordivaPanel::requestMicAccess()
{
    if (m_engine)
        m_engine->requestMicAccess();
}

double SordivaPanel::barWidth(double confidence, double width) const
{
    return SordivaText::barWidth(confidence, width);
}

QString SordivaPanel::deniedText(const QString &settingsName) const
{
    return SordivaText::deniedText(settingsName);
}
