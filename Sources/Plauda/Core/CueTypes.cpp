/*
 * Turns the gesture, sound and sensitivity enumerations into their stored strings and back. The
 * way back tries each listed value through rawValue, so the spellings exist in one place only.
 */
#include "CueTypes.h"

namespace {
// The match is exact and case-sensitive: "double" gives Gesture::Double, "Double" gives nullopt. A
// value absent from `all` is not found, even if rawValue can spell it.
template<typename T, size_t N>
std::optional<T> fromRaw(const std::array<T, N> &all, const QString &raw)
{
    for (const T value : all) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}
}

QString rawValue(Gesture gesture)
{
    return gesture == Gesture::Double ? QStringLiteral("double") : QStringLiteral("triple");
}

QString rawValue(CueSound sound)
{
    return sound == CueSound::Snap ? QStringLiteral("snap") : QStringLiteral("clap");
}

QString rawValue(Sensitivity sensitivity)
{
    switch (sensitivity) {
    case Sensitivity::Low:
        return QStringLiteral("low");
    case Sensitivity::Normal:
        return QStringLiteral("normal");
    case Sensitivity::High:
        return QStringLiteral("high");
    }
    // Reached only by a number cast from outside the three enumerators.
    return {};
}

std::optional<Gesture> gestureFromRaw(const QString &raw)
{
    return fromRaw(allGestures, raw);
}

std::optional<CueSound> cueSoundFromRaw(const QString &raw)
{
    return fromRaw(allCueSounds, raw);
}

std::optional<Sensitivity> sensitivityFromRaw(const QString &raw)
{
    return fromRaw(allSensitivities, raw);
}
