#pragma once

#include "CallHistory.h"
#include "TalkEngine.h"

#include <QList>
#include <QString>

#include <optional>

// What Parlio's panel decides, kept out of QML so it can be tested case by case: which page shows,
// when the nudge is on, which notes a live call gets and how the numbers read.
namespace PanelText {
enum class Page { Onboarding, Denied, Live, Idle };

// A hint row of the live page. `opensSoundSettings`: it carries the button to the desktop's sound settings.
struct Note
{
    QString symbol;
    QString text;
    bool opensSoundSettings = false;

    friend bool operator==(const Note &, const Note &) = default;
};

// A title, a value and its hover help (empty: none).
struct StatRow
{
    QString title;
    QString value;
    QString help;

    friend bool operator==(const StatRow &, const StatRow &) = default;
};

Page page(TalkEngine::MicAccess access, bool hasLiveCall);
// Two minutes of the user talking and a share strictly above the nudge level (0: off).
bool overNudge(const TalkMeter::Tally &tally, int nudgeAt);
// "On a Zoom call", "On a call in Chrome".
QString liveTitle(const CallApp &app);
QList<Note> notes(const TalkEngine::LiveCall &live, int nudgeAt, const std::optional<QString> &lastError);
QList<StatRow> liveRows(const TalkMeter::Tally &tally);
QList<StatRow> lastCallRows(const TalkMeter::Tally &tally);
// The share ring's accessible text.
QString ringLabel(std::optional<double> share);
// "Zoom · 32m 05s · yesterday".
QString lastCallHeader(const CallRecord &record, const QDateTime &now);
// The front capsule of the share bar: never narrower than its 6-point height.
double shareBarWidth(std::optional<double> share, double width);
// "3 calls · 42% you · 1 interruptions".
QString weekLine(const CallSummary &summary);
QString statusTitle(bool paused);
QString statusSubtitle(bool paused, bool includesBrowsers);
// "1 call saved, numbers only".
QString historyLine(qsizetype calls);
// "Clear all 1 saved calls?": the word stays plural.
QString clearTitle(qsizetype calls);
}
