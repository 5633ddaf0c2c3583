/*
 * Translates between the engine's typed state and the indexes, strings and maps that QML can bind
 * to. Getters ask the engine on each call and setters hand the value straight to it, so the panel
 * keeps no copy of a setting. News travels the other way through one path: the engine's changed
 * signal reaches engineChanged(), which fetches shortcuts if needed, raises the revision and emits
 * the panel's single changed signal. Without an engine, getters fall back to neutral values and
 * setters do nothing.
 */
#include "PlaudaPanel.h"

#include "Clock.h"
#include "PlaudaTexts.h"
#include "TestStrip.h"

#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {
// Gives the action's position in allCueActions, the order the menu uses. An action missing from
// that list gives the list's size, an index that actionAt() turns down.
int indexOf(CueAction action)
{
    return int(std::find(allCueActions.begin(), allCueActions.end(), action) - allCueActions.begin());
}

// The reverse of indexOf(), for indexes that come from QML. An index outside the list, such as -1
// for no selection, gives nullopt, and the action setters then leave the engine as it was.
std::optional<CueAction> actionAt(int index)
{
    if (index < 0 || index >= int(allCueActions.size()))
        return std::nullopt;
    return allCueActions[std::size_t(index)];
}
}

void PlaudaPanel::setEngine(CueEngine *engine)
{
    if (engine == m_engine)
        return;
    // The old engine has to be cut off first, or its changes would keep refreshing a panel that
    // shows another one. On the first call the connection is still empty and this does nothing.
    disconnect(m_connection);
    m_engine = engine;
    if (m_engine)
        m_connection = connect(m_engine, &CueEngine::changed, this, &PlaudaPanel::engineChanged);
    // Forgetting the former engine's state makes engineChanged() see a fresh switch, so a new
    // engine that already runs a shortcut gets its list fetched at once.
    m_usedShortcut = false;
    engineChanged();
}

void PlaudaPanel::engineChanged()
{
    // Switching a gesture to "Run a shortcut" fetches a fresh list; nothing is fetched otherwise.
    const bool uses = usesShortcut();
    if (uses && !m_usedShortcut)
        loadShortcuts();
    m_usedShortcut = uses;
    // Raised before the signal, so bindings that are evaluated again because of it already read
    // the new number.
    ++m_revision;
    Q_EMIT changed();
}

bool PlaudaPanel::usesShortcut() const
{
    return m_engine
        && (m_engine->doubleAction() == CueAction::Shortcut || m_engine->tripleAction() == CueAction::Shortcut);
}

void PlaudaPanel::loadShortcuts()
{
    if (!m_engine || !m_engine->deps().listShortcuts)
        return;
    // The answer may arrive after the engine is gone, hence the guarded pointer. The callback
    // holds the engine that was asked and not the panel, so a late list can't land in an engine
    // set meanwhile.
    QPointer<CueEngine> engine = m_engine;
    m_engine->deps().listShortcuts(m_engine, [engine](const QStringList &names) {
        if (engine)
            engine->setShortcuts(names);
    });
}

QDateTime PlaudaPanel::now() const
{
    // Ages on the test strip are measured on the engine's own clock, which need not be the
    // system's: the screenshots run on one that they advance by hand.
    return m_engine ? m_engine->clock().now() : QDateTime::currentDateTime();
}

int PlaudaPanel::page() const
{
    // With no engine the panel shows the ordinary page with empty texts, not a request for the
    // microphone.
    if (!m_engine)
        return Listening;
    switch (m_engine->micAccess()) {
    case CueEngine::MicAccess::NotDetermined:
        return Onboarding;
    case CueEngine::MicAccess::Denied:
        return Denied;
    case CueEngine::MicAccess::Allowed:
        break;
    }
    return Listening;
}

QString PlaudaPanel::statusTitle() const
{
    return m_engine ? m_engine->statusTitle() : QString();
}

QString PlaudaPanel::statusDetail() const
{
    return m_engine ? m_engine->statusDetail() : QString();
}

int PlaudaPanel::dot() const
{
    return int(PlaudaTexts::dot(m_engine ? m_engine->status().kind : CueEngine::Status::Off));
}

bool PlaudaPanel::isOn() const
{
    return m_engine && m_engine->isOn();
}

void PlaudaPanel::setOn(bool on)
{
    // No signal is emitted here. The panel announces the new state once the engine reports its
    // change, and the other setters work the same way.
    if (m_engine)
        m_engine->setOn(on);
}

bool PlaudaPanel::listening() const
{
    return m_engine && m_engine->status().kind == CueEngine::Status::Listening;
}

QString PlaudaPanel::noun() const
{
    return PlaudaTexts::noun(m_engine ? m_engine->sound() : CueSound::Clap);
}

bool PlaudaPanel::micMuted() const
{
    return m_engine && m_engine->micMutedByPlauda();
}

bool PlaudaPanel::needsMediaKeys() const
{
    return m_engine && m_engine->needsPostEventAccess();
}

QString PlaudaPanel::actionName() const
{
    return m_engine ? PlaudaTexts::actionName(m_engine->doubleAction(), m_engine->tripleAction()) : QString();
}

int PlaudaPanel::sound() const
{
    // The && binds tighter than the ?:, so a missing engine gives 1, claps, in line with the
    // fallback in noun() and the row titles.
    return m_engine && m_engine->sound() == CueSound::Snap ? 0 : 1;
}

void PlaudaPanel::setSound(int index)
{
    // Only 0 means snaps; any other index, even -1, selects claps. The action and sensitivity
    // setters ignore an index out of range instead.
    if (m_engine)
        m_engine->setSound(index == 0 ? CueSound::Snap : CueSound::Clap);
}

QString PlaudaPanel::doubleTitle() const
{
    return PlaudaTexts::rowTitle(m_engine ? m_engine->sound() : CueSound::Clap, Gesture::Double);
}

QString PlaudaPanel::tripleTitle() const
{
    return PlaudaTexts::rowTitle(m_engine ? m_engine->sound() : CueSound::Clap, Gesture::Triple);
}

int PlaudaPanel::doubleAction() const
{
    return indexOf(m_engine ? m_engine->doubleAction() : CueAction::PlayPause);
}

void PlaudaPanel::setDoubleAction(int index)
{
    if (const auto action = actionAt(index); action && m_engine)
        m_engine->setDoubleAction(*action);
}

int PlaudaPanel::tripleAction() const
{
    return indexOf(m_engine ? m_engine->tripleAction() : CueAction::NextTrack);
}

void PlaudaPanel::setTripleAction(int index)
{
    if (const auto action = actionAt(index); action && m_engine)
        m_engine->setTripleAction(*action);
}

QString PlaudaPanel::doubleShortcut() const
{
    return m_engine ? m_engine->doubleShortcut() : QString();
}

void PlaudaPanel::setDoubleShortcut(const QString &name)
{
    if (m_engine)
        m_engine->setDoubleShortcut(name);
}

QString PlaudaPanel::tripleShortcut() const
{
    return m_engine ? m_engine->tripleShortcut() : QString();
}

void PlaudaPanel::setTripleShortcut(const QString &name)
{
    if (m_engine)
        m_engine->setTripleShortcut(name);
}

QStringList PlaudaPanel::doubleShortcuts() const
{
    return m_engine ? PlaudaTexts::shortcutEntries(m_engine->doubleShortcut(), m_engine->shortcuts()) : QStringList();
}

QStringList PlaudaPanel::tripleShortcuts() const
{
    return m_engine ? PlaudaTexts::shortcutEntries(m_engine->tripleShortcut(), m_engine->shortcuts()) : QStringList();
}

QString PlaudaPanel::noShortcuts() const
{
    // The text names the folder in the user's data location, on Linux usually
    // ~/.local/share/Plauda/Shortcuts. The path is only put together here; nothing checks that it
    // exists.
    return PlaudaTexts::noShortcuts(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                    + u"/Plauda/Shortcuts"_s);
}

bool PlaudaPanel::showsMicNote() const
{
    return m_engine && PlaudaTexts::showsMicNote(m_engine->doubleAction(), m_engine->tripleAction(), m_engine->pausesDuringCalls());
}

int PlaudaPanel::sensitivity() const
{
    // The middle of the three levels, normal, stands in while there is no engine.
    if (!m_engine)
        return 1;
    return int(std::find(allSensitivities.begin(), allSensitivities.end(), m_engine->sensitivity()) - allSensitivities.begin());
}

void PlaudaPanel::setSensitivity(int index)
{
    if (m_engine && index >= 0 && index < int(allSensitivities.size()))
        m_engine->setSensitivity(allSensitivities[std::size_t(index)]);
}

QString PlaudaPanel::sensitivityNote() const
{
    return m_engine ? PlaudaTexts::sensitivityNote(m_engine->sensitivity(), m_engine->sound()) : QString();
}

QString PlaudaPanel::todayCount() const
{
    return PlaudaTexts::todayCount(m_engine ? m_engine->stats().count(1) : 0);
}

bool PlaudaPanel::pausesDuringCalls() const
{
    return m_engine && m_engine->pausesDuringCalls();
}

void PlaudaPanel::setPausesDuringCalls(bool pauses)
{
    if (m_engine)
        m_engine->setPausesDuringCalls(pauses);
}

bool PlaudaPanel::pausesWhenLocked() const
{
    return m_engine && m_engine->pausesWhenLocked();
}

void PlaudaPanel::setPausesWhenLocked(bool pauses)
{
    if (m_engine)
        m_engine->setPausesWhenLocked(pauses);
}

ShareCardContent PlaudaPanel::weekCard() const
{
    if (!m_engine)
        return {};
    // The first function picks the noun for a count: 1 gives "action", while 0 and 2 both give
    // "actions".
    return ShareCardContent::weekly(
        m_engine->stats(), [](qint64 n) { return n == 1 ? u"action"_s : u"actions"_s; }, u"run by snapping and clapping"_s);
}

int PlaudaPanel::transientCount() const
{
    return m_engine ? int(m_engine->recentTransients().size()) : 0;
}

QStringList PlaudaPanel::actionTitles() const
{
    // Follows allCueActions, as actionSymbols() does, so row 2 of either list belongs to the
    // action that actionAt(2) returns. Filtering or sorting just one of them would make the menu
    // set the wrong action.
    QStringList titles;
    for (CueAction action : allCueActions)
        titles << title(action);
    return titles;
}

QStringList PlaudaPanel::actionSymbols() const
{
    QStringList symbols;
    for (CueAction action : allCueActions)
        symbols << symbol(action);
    return symbols;
}

QVariantList PlaudaPanel::marks(double width, int) const
{
    QVariantList drawn;
    if (!m_engine)
        return drawn;
    // Marks are worked out afresh from the recent transients and the present moment, so they move
    // only when the caller's binding runs again. Each becomes a map because QML reads the fields
    // by name.
    for (const TestStrip::Mark &mark : TestStrip::marks(m_engine->recentTransients(), now(), width))
        drawn.append(QVariantMap{{u"offset"_s, mark.offset}, {u"opacity"_s, mark.opacity}});
    return drawn;
}

bool PlaudaPanel::dotLit(int) const
{
    return m_engine && TestStrip::dotLit(m_engine->recentTransients(), now());
}

bool PlaudaPanel::moving() const
{
    return m_engine && TestStrip::moving(m_engine->recentTransients(), now());
}

QVariantMap PlaudaPanel::resultLine(int) const
{
    // The same three keys are present without an engine, so a binding never meets an undefined
    // field.
    if (!m_engine)
        return {{u"kind"_s, u"hint"_s}, {u"text"_s, QString()}, {u"age"_s, QString()}};
    const TestStrip::ResultLine line = TestStrip::resultLine(m_engine->status(), m_engine->sound(), m_engine->lastGesture(),
                                                             m_engine->lastRejection(), now());
    // Indexed by the line's kind, so the order must match the enumerators in TestStrip: 0 is
    // "gesture", 1 "rejection", 2 "hint". A new kind needs its name added here, or the lookup
    // would run past the end.
    static const char *const kinds[] = {"gesture", "rejection", "hint"};
    return {{u"kind"_s, QString::fromLatin1(kinds[line.kind])}, {u"text"_s, line.text}, {u"age"_s, line.age}};
}

QString PlaudaPanel::accessibleCount(int) const
{
    return TestStrip::accessibleCount(transientCount());
}

void PlaudaPanel::refresh()
{
    if (!m_engine)
        return;
    m_engine->refreshAccess();
    // engineChanged() fetches only when a gesture switches to a shortcut, so shortcuts added since
    // then are picked up here, when the panel is shown again.
    if (usesShortcut())
        loadShortcuts();
}

void PlaudaPanel::requestMicAccess()
{
    if (m_engine)
        m_engine->requestMicAccess();
}

void PlaudaPanel::unmute()
{
    if (m_engine)
        m_engine->unmute();
}
