/*
 * Meters a call tick by tick: feed() turns broken levels into silence, decides whether the others
 * talk, then whether the microphone carries the user or only their echo, and from those two
 * answers moves the floor and adds to the tally. The call side must come first, because the echo
 * gate learns from it and the microphone's verdict depends on it. Detectors, ratios and counters
 * carry over from tick to tick, so levels must arrive in order.
 */
#include "TalkMeter.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr double tick = 0.1;
// These three count ticks of 0.1 s: 0.5 s for the floor to change hands, 5 s of silence until
// nobody holds it, 1 s of talking over others until it counts as breaking in.
constexpr int floorHandoverTicks = 5;
constexpr int silentTicksToNobody = 50;
constexpr int interruptionTicks = 10;

// A missing key reads as undefined, which is not a double, so it gives nothing just as a string
// would.
std::optional<double> finiteNumber(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}
}

float TalkMeter::sane(float level)
{
    return std::isfinite(level) && level > 0 ? level : 0.0f;
}

float TalkMeter::decibels(float level)
{
    if (!(level > 0) || !std::isfinite(level))
        return -160.0f;
    return std::max(20.0f * std::log10(level), -160.0f);
}

// Moves the floor as well as testing the level, so it must run once per tick. The first level only
// sets the floor. With the floor at −70 and a steady −50 dB, the floor rises to −69.8 and −50
// clears −59.8; after about 5 s the floor nears −60 and the same sound stops being voice.
bool TalkMeter::VoiceDetector::isVoice(float db)
{
    if (!floorDB) {
        floorDB = std::max(db, -90.0f);
        return false;
    }
    float &floor = *floorDB;
    if (db < floor)
        floor = floor + (db - floor) * 0.5f;
    else
        floor += 0.2f;
    return db > minimumDB && db > floor + margin;
}

bool TalkMeter::VoiceDetector::update(float db)
{
    if (isVoice(db)) {
        hang = hangoverTicks;
        return true;
    }
    if (hang > 0) {
        --hang;
        return true;
    }
    return false;
}

void TalkMeter::EchoGate::learn(float mic, float call)
{
    // During the hangover the call's level can be 0, and dividing by it would put an infinite or
    // NaN ratio in the list.
    if (!(call > 0))
        return;
    ratios.push_back(mic / call);
    if (ratios.size() > size_t(maximumRatios))
        ratios.erase(ratios.begin(), ratios.end() - maximumRatios);
}

bool TalkMeter::EchoGate::passes(float mic, float call) const
{
    float ratio = 0.1f;
    // Below 20 ratios a leak of 0.1 is assumed: a call level of 0.2 asks for a microphone level
    // above 0.2 × 0.1 × 3.2 = 0.064. With 20 ratios the index is 19 × 0.2 = 3.8, cut to 3. A low
    // percentile keeps ticks where the user talked too, with their high ratios, from raising the
    // bar.
    if (ratios.size() >= 20) {
        // The 20th percentile: nth_element places that element as a full sort would.
        std::vector<float> sorted = ratios;
        const auto index = size_t(float(sorted.size() - 1) * 0.2f);
        std::nth_element(sorted.begin(), sorted.begin() + index, sorted.end());
        ratio = sorted[index];
    }
    return mic > call * ratio * 3.2f;
}

void TalkMeter::feed(Levels levels)
{
    // A broken level (infinite, NaN, negative) would poison a floor or the echo ratios for the
    // rest of the call; it counts as silence instead.
    const float mic = sane(levels.mic);
    const float call = sane(levels.call);

    const float callDB = decibels(call);
    tally.loudestCallDB = std::max(tally.loudestCallDB, callDB);
    const bool others = callVoice.update(callDB);
    if (others)
        echo.learn(mic, call);

    // Not update(): the hangover may start only once the echo gate agrees, or leaked speech would
    // count as the user for three more ticks.
    const bool heard = micVoice.isVoice(decibels(mic));
    bool spoke = false;
    if (heard && (!others || echo.passes(mic, call))) {
        micVoice.hang = micVoice.hangoverTicks;
        spoke = true;
    } else if (micVoice.hang >= 1) {
        --micVoice.hang;
        spoke = true;
    }
    const bool you = spoke && micOpen;

    std::optional<Floor> candidate;
    if (you) {
        // youTalking and othersTalking still hold the previous tick here. Who else was talking is
        // fixed at the onset, and the equality test below counts one interruption per onset,
        // however long it lasts.
        if (!youTalking) {
            onsetTicks = 0;
            onsetDuringOthers = others || othersTalking;
        }
        ++onsetTicks;
        if (onsetDuringOthers && onsetTicks == interruptionTicks)
            ++tally.interruptions;
        silentTicks = 0;
        // Talking over the others does not win the floor; the user is a candidate only on ticks
        // without them.
        if (!others && floor != Floor::You)
            candidate = Floor::You;
        else
            floorCandidateTicks = 0;
    } else if (others) {
        silentTicks = 0;
        if (floor != Floor::Others)
            candidate = Floor::Others;
        else
            floorCandidateTicks = 0;
    } else {
        if (++silentTicks >= silentTicksToNobody)
            floor = Floor::Nobody;
        floorCandidateTicks = 0;
    }
    if (candidate && ++floorCandidateTicks >= floorHandoverTicks) {
        floor = *candidate;
        floorCandidateTicks = 0;
        // elapsed is still the start of this fifth tick, so the stretch is dated back to the
        // first: ticks starting at 10.0 to 10.4 s give a start of 10.0.
        stretchStart = tally.elapsed - 0.4;
    }

    const double end = tally.elapsed + tick;
    if (you && floor == Floor::You)
        tally.longestStretch = std::max(tally.longestStretch, end - stretchStart);
    tally.elapsed = end;
    // A tick of overlap counts in you, in others and in overlap, so you and others can add up to
    // more than elapsed.
    if (you)
        tally.you += tick;
    if (others)
        tally.others += tick;
    if (you && others)
        tally.overlap += tick;

    youTalking = you;
    othersTalking = others;
}

QJsonObject TalkMeter::Tally::toJson() const
{
    return QJsonObject{
        {u"you"_s, you},
        {u"others"_s, others},
        {u"overlap"_s, overlap},
        {u"elapsed"_s, elapsed},
        {u"interruptions"_s, interruptions},
        {u"longestStretch"_s, longestStretch},
        {u"loudestCallDB"_s, double(loudestCallDB)},
    };
}

std::optional<TalkMeter::Tally> TalkMeter::Tally::fromJson(const QJsonObject &object)
{
    const auto you = finiteNumber(object, "you"_L1);
    const auto others = finiteNumber(object, "others"_L1);
    const auto overlap = finiteNumber(object, "overlap"_L1);
    const auto elapsed = finiteNumber(object, "elapsed"_L1);
    const auto interruptions = finiteNumber(object, "interruptions"_L1);
    const auto longestStretch = finiteNumber(object, "longestStretch"_L1);
    const auto loudest = finiteNumber(object, "loudestCallDB"_L1);
    if (!you || !others || !overlap || !elapsed || !interruptions || !longestStretch || !loudest)
        return std::nullopt;
    // The count must be a whole number a C++ int holds; a float key must fit a float.
    if (*interruptions != std::trunc(*interruptions) || std::abs(*interruptions) > 2147483647.0
        || std::abs(*loudest) > 3.0e38)
        return std::nullopt;
    return Tally{*you, *others, *overlap, *elapsed, int(*interruptions), *longestStretch, float(*loudest)};
}
