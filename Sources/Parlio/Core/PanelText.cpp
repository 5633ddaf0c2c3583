/*
 * Turns the engine's state and tallies into what the panel shows: the page, the hints and the
 * worded numbers. The functions keep no state and take what they need as arguments, the clock's
 * time included, though numbers follow the default locale. The live page draws on notes and
 * liveRows, while finished calls are worded from their stored record or summary.
 */
#include "PanelText.h"

#include "RelativeDate.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// Shared by the live and last call rows, so both explain a figure in the same words.
const QString floorHelp = u"The longest time you held the floor, short pauses included."_s;
const QString interruptionHelp = u"You started talking while someone else was talking."_s;
}

PanelText::Page PanelText::page(TalkEngine::MicAccess access, bool hasLiveCall)
{
    // Microphone access is settled first: a live call only matters once access is allowed.
    switch (access) {
    case TalkEngine::MicAccess::NotDetermined:
        return Page::Onboarding;
    case TalkEngine::MicAccess::Denied:
        return Page::Denied;
    case TalkEngine::MicAccess::Allowed:
        break;
    }
    return hasLiveCall ? Page::Live : Page::Idle;
}

bool PanelText::overNudge(const TalkMeter::Tally &tally, int nudgeAt)
{
    const double total = tally.you + tally.others;
    // At a nudge of 60, 150 s of you and 90 s of others give 62.5 and pass; 120 s and 80 s give
    // exactly 60 and do not.
    return nudgeAt >= 1 && tally.you >= 120 && total > 0.5 && tally.you / total * 100 > nudgeAt;
}

QString PanelText::liveTitle(const CallApp &app)
{
    return app.isBrowser ? u"On a call in "_s + app.name : u"On a "_s + app.name + u" call"_s;
}

QList<PanelText::Note> PanelText::notes(const TalkEngine::LiveCall &live, int nudgeAt,
                                        const std::optional<QString> &lastError)
{
    // The checks are independent, so several notes can show at once, in this order.
    QList<Note> notes;
    const TalkMeter::Tally &t = live.tally;
    // In the text only %1 is a marker and the percent sign after it stays, so 60 reads as "60%
    // nudge".
    if (overNudge(t, nudgeAt))
        notes.append({u"exclamationmark.bubble"_s,
                      u"You're past your %1% nudge. A good moment to ask a question."_s.arg(nudgeAt)});
    if (!live.micOpen)
        notes.append({u"mic.slash"_s,
                      live.app.name + u" has your mic closed, so your talking isn't counted until you unmute."_s});
    // Waits for 30 s of call and 5 s of your talking, so a quiet start raises no alarm. This is
    // the one note that offers the sound settings.
    if (t.elapsed >= 30 && t.you >= 5 && t.loudestCallDB < -100)
        notes.append({u"speaker.slash"_s,
                      u"Parlio isn't hearing anyone else. Check that the call plays through your default output."_s,
                      true});
    if (lastError)
        notes.append({u"exclamationmark.triangle"_s, *lastError});
    return notes;
}

QList<PanelText::StatRow> PanelText::liveRows(const TalkMeter::Tally &tally)
{
    return {{u"Interruptions"_s, QLocale().toString(tally.interruptions), interruptionHelp},
            {u"Longest stretch"_s, Format::duration(tally.longestStretch), floorHelp}};
}

QList<PanelText::StatRow> PanelText::lastCallRows(const TalkMeter::Tally &tally)
{
    return {{u"You talked"_s, Format::duration(tally.you), {}},
            {u"Everyone else"_s, Format::duration(tally.others), {}},
            {u"Longest stretch"_s, Format::duration(tally.longestStretch), floorHelp},
            {u"Interruptions"_s, QLocale().toString(tally.interruptions), interruptionHelp}};
}

QString PanelText::ringLabel(std::optional<double> share)
{
    // An absent share means there is no talking to divide, which is worded differently from a
    // share of 0.
    return share ? u"You've done "_s + Format::percent(share) + u" of the talking"_s : u"Nobody has talked yet"_s;
}

QString PanelText::lastCallHeader(const CallRecord &record, const QDateTime &now)
{
    return record.app + u" · "_s + Format::duration(record.tally.elapsed) + u" · "_s
        + RelativeDate::text(record.start, now);
}

double PanelText::shareBarWidth(std::optional<double> share, double width)
{
    // An absent, NaN or infinite share draws as 0. At a width of 200, a share of 0.42 gives 84,
    // while 0.01 gives 2 and is raised to 6.
    const double fraction = share && std::isfinite(*share) ? std::clamp(*share, 0.0, 1.0) : 0.0;
    return std::max(6.0, width * fraction);
}

QString PanelText::weekLine(const CallSummary &summary)
{
    // Each arg call fills the lowest markers left: the count takes %1, the pair %2 and %3, the
    // interruptions %4.
    return u"%1 %2 · %3 you · %4 interruptions"_s.arg(summary.calls)
        .arg(summary.calls == 1 ? u"call"_s : u"calls"_s, Format::percent(summary.share))
        .arg(summary.interruptions);
}

QString PanelText::statusTitle(bool paused)
{
    return paused ? u"Paused"_s : u"Waiting for a call"_s;
}

QString PanelText::statusSubtitle(bool paused, bool includesBrowsers)
{
    // Paused wins over the browser setting, which has no effect until measuring resumes.
    if (paused)
        return u"Calls aren't measured."_s;
    return includesBrowsers ? u"Zoom, Meet, Teams, Slack and more"_s : u"Call apps only, not browsers"_s;
}

QString PanelText::historyLine(qsizetype calls)
{
    return u"%1 %2 saved, numbers only"_s.arg(calls).arg(calls == 1 ? u"call"_s : u"calls"_s);
}

QString PanelText::clearTitle(qsizetype calls)
{
    return u"Clear all %1 saved calls?"_s.arg(calls);
}
