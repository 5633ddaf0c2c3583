/*
 * Turns the mute engine's state, its events and the classifier's scores into the texts, enum
 * choices and numbers the panel shows. Nothing is kept between calls but one compiled pattern, so
 * a result follows from the arguments, the tables in Sound and SoundRules and, for clock times,
 * the local time zone. A held mute outranks the engine's status wherever both are given, and
 * current() picks the event that statusTitle() names.
 */
#include "SordivaText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

QString Format::seconds(double seconds)
{
    // Rounding comes before the whole-second test, so 1.96 becomes 20 tenths and reads "2 s", not
    // "2.0 s"; 1.54 becomes 15 and reads "1.5 s".
    const double tenths = std::round(seconds * 10);
    // Beyond this a double no longer holds every tenth, and the cast below would overflow.
    if (!std::isfinite(tenths) || std::abs(tenths) > 1e15)
        return u"0 s"_s;
    const auto whole = qint64(tenths);
    if (whole % 10 == 0)
        return QString::number(whole / 10) + u" s"_s;
    return QString::number(double(whole) / 10, 'f', 1) + u" s"_s;
}

namespace SordivaText {

Page page(MuteEngine::MicAccess access)
{
    switch (access) {
    case MuteEngine::MicAccess::NotDetermined:
        return Page::Onboarding;
    case MuteEngine::MicAccess::Denied:
        return Page::Denied;
    case MuteEngine::MicAccess::Allowed:
        break;
    }
    return Page::Main;
}

Dot dot(bool isMuted, const MuteEngine::Status &status)
{
    if (isMuted)
        return Dot::Muted;
    return status.kind == MuteEngine::Status::Kind::Listening ? Dot::Listening : Dot::Idle;
}

std::optional<MuteEvent> current(bool isMuted, const std::vector<MuteEvent> &events)
{
    if (!isMuted)
        return std::nullopt;
    // The first open event wins, so the list has to come newest first. Muted with no open event
    // gives nothing, and statusTitle() then words the engine's status instead.
    for (const MuteEvent &event : events)
        if (!event.end)
            return event;
    return std::nullopt;
}

QString statusTitle(const std::optional<MuteEvent> &current, const MuteEngine::Status &status,
                    const std::optional<MicUser> &micUser)
{
    using Kind = MuteEngine::Status::Kind;
    if (current)
        return u"Mic muted: "_s + Sound::title(current->kind).toLower();
    switch (status.kind) {
    case Kind::Paused:
        return u"Paused"_s;
    case Kind::Waiting:
        return u"Waiting for a call"_s;
    case Kind::NoMicrophone:
        return u"No microphone"_s;
    case Kind::Listening:
        break;
    }
    // A mic user without an app name is someone unknown using the mic; no mic user and no app in
    // the status means listening is not tied to a call.
    if (micUser && !micUser->app)
        return u"Listening while an app uses the mic"_s;
    if (!micUser && !status.app)
        return u"Listening all the time"_s;
    // The fallback "a call" is reached only when micUser names an app but the status does not; the
    // two returns above took the other cases without a status app.
    return u"Listening on "_s + status.app.value_or(u"a call"_s);
}

QString statusSubtitle(bool isMuted, double holdSeconds, const MuteEngine::Status &status)
{
    using Kind = MuteEngine::Status::Kind;
    if (isMuted)
        return u"Back on "_s + Format::seconds(holdSeconds) + u" after the sound stops"_s;
    switch (status.kind) {
    case Kind::Paused:
        return u"Your mic won't be muted for any sound."_s;
    case Kind::Waiting:
        return u"Starts when a call opens your mic."_s;
    case Kind::NoMicrophone:
        return u"Connect one, or pick one in Sound settings."_s;
    case Kind::Listening:
        break;
    }
    return status.device;
}

QString todayUnit(qint64 total)
{
    return total == 1 ? u"time muted today"_s : u"times muted today"_s;
}

QString todayCaption(qint64 total, const QString &breakdown)
{
    if (total < 1)
        return u"It mutes after it hears the sound, so the first half second of a cough still gets through."_s;
    return breakdown;
}

QList<RecentRow> recentRows(const std::vector<MuteEvent> &events, const QLocale &locale)
{
    // Hours and minutes: some locales' short style carries seconds too.
    static const QRegularExpression seconds(u"[:.]?s+"_s);
    // The separator goes with the seconds: "HH:mm:ss" becomes "HH:mm", and "h:mm:ss AP" keeps its
    // " AP".
    const QString format = locale.timeFormat(QLocale::ShortFormat).remove(seconds);
    QList<RecentRow> rows;
    for (const MuteEvent &event : events) {
        if (rows.size() == recentRowCount)
            break;
        RecentRow row;
        row.time = locale.toString(event.start.toLocalTime().time(), format);
        row.title = Sound::title(event.kind);
        row.open = !event.end.has_value();
        // The end is read only for a closed event. Dividing as a double keeps the fraction: 1540
        // ms is 1.54 and reads "1.5 s".
        row.length = row.open ? u"muted now"_s : Format::seconds(double(event.start.msecsTo(*event.end)) / 1000);
        rows.append(row);
    }
    return rows;
}

QString labelName(const QString &label)
{
    QString name = label;
    name.replace(u'_', u' ');
    // An empty label has no first character to index.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

int percent(double confidence)
{
    // NaN would pass through the clamp, and casting it to int is undefined. Infinity also gives 0
    // here, not 100.
    if (!std::isfinite(confidence))
        return 0;
    return int(std::round(std::clamp(confidence, 0.0, 1.0) * 100));
}

bool mutes(const QString &label, double confidence)
{
    for (const SoundRule &rule : SoundRules::table())
        if (rule.label == label && rule.threshold <= confidence)
            return true;
    return false;
}

QString labelAccessibleText(const QString &label, double confidence)
{
    return labelName(label) + u", "_s + QString::number(percent(confidence)) + u" percent"_s;
}

double barWidth(double confidence, double width)
{
    // In a track 200 wide, 0.01 would be 2 and is drawn as 4. There is no upper limit here, so
    // only a confidence of at most 1 keeps the bar inside its track.
    return std::max(4.0, width * confidence);
}

QString deniedText(const QString &settingsName)
{
    if (settingsName.isEmpty())
        return u"Sordiva can't hear a cough without it. Allow it the microphone in your desktop's privacy settings, then open "
               u"this panel again."_s;
    return u"Sordiva can't hear a cough without it. Allow it the microphone in "_s + settingsName
        + u", then open this panel again."_s;
}

QString liveWaitingText(const MuteEngine::Status &status)
{
    return status.kind == MuteEngine::Status::Kind::NoMicrophone ? u"No microphone to listen to."_s : u"Listening…"_s;
}

std::optional<QString> liveNote(bool isProtecting, bool isPaused)
{
    if (isProtecting)
        return std::nullopt;
    return u"Only showing what it hears. Muting starts on a call"_s + (isPaused ? u", once you turn Sordiva back on"_s : QString())
        + u"."_s;
}

}
