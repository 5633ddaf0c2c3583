/*
 * Translates the talk engine's state into values QML can bind to. The getters read the engine
 * afresh and hand wording and decisions to PanelText, Format or ParlioCards; the setters pass
 * straight to the engine, whose changed signal then comes back as the panel's own. The panel may
 * have no engine, so each path needs an answer for that case. Only the text of the sound settings
 * button is kept here.
 */
#include "ParlioPanel.h"

#include "PanelText.h"
#include "ShareCard.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// QML finds the fields by these key names, so renaming one breaks the rows without a compile
// error.
QVariantList rowsList(const QList<PanelText::StatRow> &rows)
{
    QVariantList list;
    for (const PanelText::StatRow &row : rows)
        list.append(QVariantMap{{u"title"_s, row.title}, {u"value"_s, row.value}, {u"help"_s, row.help}});
    return list;
}
}

void ParlioPanel::setEngine(TalkEngine *engine)
{
    if (engine == m_engine)
        return;
    // The old engine must be let go first, or its changes would keep refreshing a panel that no
    // longer shows it. On the first call the connection is empty and this does nothing.
    disconnect(m_connection);
    m_engine = engine;
    if (engine)
        m_connection = connect(engine, &TalkEngine::changed, this, &ParlioPanel::changed);
    // Read before the signal, so that bindings woken by it already see the new engine's button
    // text.
    readSoundSettings();
    Q_EMIT changed();
}

void ParlioPanel::readSoundSettings()
{
    const auto name = m_engine ? m_engine->soundSettingsName() : std::nullopt;
    m_soundSettingsButton = name && !name->isEmpty() ? u"Open "_s + *name : QString();
}

void ParlioPanel::openSoundSettings()
{
    if (m_engine)
        m_engine->openSoundSettings();
}

int ParlioPanel::page() const
{
    if (!m_engine)
        return Idle;
    // The cast carries the value of PanelText::Page over to this class's own Page, so both enums
    // must list the same pages in the same order.
    return int(PanelText::page(m_engine->micAccess(), m_engine->live().has_value()));
}

QString ParlioPanel::liveTitle() const
{
    return m_engine && m_engine->live() ? PanelText::liveTitle(m_engine->live()->app) : QString();
}

QString ParlioPanel::elapsed() const
{
    return m_engine && m_engine->live() ? Format::duration(m_engine->live()->tally.elapsed) : QString();
}

// QML gets a plain number, so −1 stands for no engine, no live call and a call without a share
// alike. A real share of 0 stays 0, which is why callers test for below zero.
double ParlioPanel::share() const
{
    if (!m_engine || !m_engine->live())
        return -1;
    return CallHistory::share(m_engine->live()->tally).value_or(-1);
}

QString ParlioPanel::percent() const
{
    // Turns −1 back into an empty optional, so the formatter words the missing share rather than a
    // negative percent.
    const double s = share();
    return Format::percent(s < 0 ? std::nullopt : std::optional(s));
}

QString ParlioPanel::ringLabel() const
{
    const double s = share();
    return PanelText::ringLabel(s < 0 ? std::nullopt : std::optional(s));
}

bool ParlioPanel::overNudge() const
{
    return m_engine && m_engine->live() && PanelText::overNudge(m_engine->live()->tally, m_engine->nudgeAt());
}

// Includes the time both sides talked at once, so this and othersTime() can add up to more than
// elapsed().
QString ParlioPanel::youTime() const
{
    return m_engine && m_engine->live() ? Format::duration(m_engine->live()->tally.you) : QString();
}

QString ParlioPanel::othersTime() const
{
    return m_engine && m_engine->live() ? Format::duration(m_engine->live()->tally.others) : QString();
}

bool ParlioPanel::youTalking() const
{
    return m_engine && m_engine->live() && m_engine->live()->youTalking;
}

bool ParlioPanel::othersTalking() const
{
    return m_engine && m_engine->live() && m_engine->live()->othersTalking;
}

// The engine's last error is passed along, but it can show only during a live call; otherwise the
// list is empty.
QVariantList ParlioPanel::notes() const
{
    QVariantList list;
    if (!m_engine || !m_engine->live())
        return list;
    for (const PanelText::Note &note : PanelText::notes(*m_engine->live(), m_engine->nudgeAt(), m_engine->lastError()))
        list.append(QVariantMap{{u"symbol"_s, note.symbol}, {u"text"_s, note.text},
                                {u"opensSoundSettings"_s, note.opensSoundSettings}});
    return list;
}

QVariantList ParlioPanel::liveRows() const
{
    return m_engine && m_engine->live() ? rowsList(PanelText::liveRows(m_engine->live()->tally)) : QVariantList();
}

bool ParlioPanel::hasLastCall() const
{
    return m_engine && m_engine->lastCall().has_value();
}

// lastCall() returns its record by value, so the copy here stays whole while the header is worded.
// The engine's clock is used, so that words such as "yesterday" follow the same time as the
// engine.
QString ParlioPanel::lastCallHeader() const
{
    const auto last = m_engine ? m_engine->lastCall() : std::nullopt;
    return last ? PanelText::lastCallHeader(*last, m_engine->now()) : QString();
}

QString ParlioPanel::lastCallPercent() const
{
    const auto last = m_engine ? m_engine->lastCall() : std::nullopt;
    return last ? Format::percent(CallHistory::share(last->tally)) : QString();
}

// −1 means no saved call or a call without a share; hasLastCall() tells the two apart.
double ParlioPanel::lastCallShare() const
{
    const auto last = m_engine ? m_engine->lastCall() : std::nullopt;
    return last ? CallHistory::share(last->tally).value_or(-1) : -1;
}

QVariantList ParlioPanel::lastCallRows() const
{
    const auto last = m_engine ? m_engine->lastCall() : std::nullopt;
    return last ? rowsList(PanelText::lastCallRows(last->tally)) : QVariantList();
}

QString ParlioPanel::weekLine() const
{
    return m_engine ? PanelText::weekLine(m_engine->summary(7)) : QString();
}

// Without an engine paused() is false, so the title reads as for a running meter.
QString ParlioPanel::statusTitle() const
{
    return PanelText::statusTitle(paused());
}

QString ParlioPanel::statusSubtitle() const
{
    return PanelText::statusSubtitle(paused(), includesBrowsers());
}

bool ParlioPanel::paused() const
{
    return m_engine && m_engine->isPaused();
}

// No signal is sent from here: bindings follow once the engine reports its change. The other
// setters work the same way.
void ParlioPanel::setPaused(bool paused)
{
    if (m_engine)
        m_engine->setPaused(paused);
}

bool ParlioPanel::showsShare() const
{
    return m_engine && m_engine->showsShareInMenuBar();
}

void ParlioPanel::setShowsShare(bool shows)
{
    if (m_engine)
        m_engine->setShowsShareInMenuBar(shows);
}

bool ParlioPanel::includesBrowsers() const
{
    return m_engine && m_engine->includesBrowsers();
}

void ParlioPanel::setIncludesBrowsers(bool includes)
{
    if (m_engine)
        m_engine->setIncludesBrowsers(includes);
}

int ParlioPanel::nudgeAt() const
{
    // 0 is also the level that turns the nudge off, so a panel without an engine never nudges.
    return m_engine ? m_engine->nudgeAt() : 0;
}

void ParlioPanel::setNudgeAt(int percent)
{
    if (m_engine)
        m_engine->setNudgeAt(percent);
}

int ParlioPanel::historyCount() const
{
    return m_engine ? int(m_engine->history().size()) : 0;
}

QString ParlioPanel::historyLine() const
{
    return PanelText::historyLine(historyCount());
}

QString ParlioPanel::clearTitle() const
{
    return PanelText::clearTitle(historyCount());
}

// Without an engine the card is made from an empty summary, while lastCallCard() gives empty
// content when there is no call to show.
ShareCardContent ParlioPanel::weekCard() const
{
    return ParlioCards::week(m_engine ? m_engine->summary(7) : CallSummary{});
}

ShareCardContent ParlioPanel::lastCallCard() const
{
    const auto last = m_engine ? m_engine->lastCall() : std::nullopt;
    return last ? ParlioCards::call(*last) : ShareCardContent{};
}

void ParlioPanel::refresh()
{
    // Sound settings installed or removed while the panel was closed show when it opens.
    readSoundSettings();
    if (m_engine)
        m_engine->refreshMicAccess(); // which tells of the change
    else
        Q_EMIT changed();
}

void ParlioPanel::requestMicAccess()
{
    if (m_engine)
        m_engine->requestMicAccess();
}

void ParlioPanel::clearHistory()
{
    if (m_engine)
        m_engine->clearHistory();
}

double ParlioPanel::barWidth(double share, double width) const
{
    // A negative share is the "no share" of share() and lastCallShare(), and goes on as an empty
    // optional.
    return PanelText::shareBarWidth(share < 0 ? std::nullopt : std::optional(share), width);
}
