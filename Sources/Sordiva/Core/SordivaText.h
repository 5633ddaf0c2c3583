#pragma once

#include "MuteEngine.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// A duration in seconds as the panel writes it: one decimal at most, "2 s", "1.5 s", never minutes.
namespace Format {
// Tenths rounded half away from zero; what is not finite or too large to count gives "0 s".
QString seconds(double seconds);
}

// What Sordiva's panel decides, kept out of QML so it can be tested case by case: the page, the
// status row, today's count, the recent mutes, the live check's rows and notes.
namespace SordivaText {
enum class Page { Onboarding, Denied, Main };
// The status dot: red while muted, blue while listening, grey otherwise.
enum class Dot { Muted, Listening, Idle };

Page page(MuteEngine::MicAccess access);
Dot dot(bool isMuted, const MuteEngine::Status &status);

// The mute being held: the newest event still open, only while muted.
std::optional<MuteEvent> current(bool isMuted, const std::vector<MuteEvent> &events);
QString statusTitle(const std::optional<MuteEvent> &current, const MuteEngine::Status &status,
                    const std::optional<MicUser> &micUser);
QString statusSubtitle(bool isMuted, double holdSeconds, const MuteEngine::Status &status);

// "time muted today" for exactly one, "times muted today" otherwise.
QString todayUnit(qint64 total);
// The half-second hint while nothing was muted today, else the day's breakdown.
QString todayCaption(qint64 total, const QString &breakdown);

// One row of the recent mutes.
struct RecentRow
{
    QString time;   // the start, hours and minutes in the locale's short style
    QString title;  // the kind's title
    QString length; // "muted now" while open, else the length in seconds
    bool open = false;

    friend bool operator==(const RecentRow &, const RecentRow &) = default;
};
inline constexpr int recentRowCount = 5;
// The newest five events, newest first.
QList<RecentRow> recentRows(const std::vector<MuteEvent> &events, const QLocale &locale = QLocale());

// A classifier label as a name: "_" as a space, the first letter upper-cased ("dog_bark": "Dog bark").
QString labelName(const QString &label);
// Confidence as a whole percentage, halves away from zero.
int percent(double confidence);
// Whether a rule would mute on this label alone: a rule of exactly this label at or below the
// confidence; its exception and whether its group is on are not asked.
bool mutes(const QString &label, double confidence);
// "Dog bark, 72 percent".
QString labelAccessibleText(const QString &label, double confidence);
// The bar's front capsule in a track `width` wide: never narrower than 4.
double barWidth(double confidence, double width);

// The refused page's sentence: it names the desktop's settings app where one is installed.
QString deniedText(const QString &settingsName);

// The live check's line while no frame has come yet.
QString liveWaitingText(const MuteEngine::Status &status);
// The note under the live check while what it shows would not mute; none while protecting.
std::optional<QString> liveNote(bool isProtecting, bool isPaused);
}
