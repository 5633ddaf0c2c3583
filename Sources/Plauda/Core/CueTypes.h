#pragma once

#include <QString>

#include <array>
#include <optional>
#include <variant>

// The names Tappora's engine, settings and panel share. Each enumeration is stored by its raw
// value; any other string gives no value.
enum class Gesture { Double, Triple };
enum class CueSound { Snap, Clap };
enum class Sensitivity { Low, Normal, High };

inline constexpr std::array<Gesture, 2> allGestures{Gesture::Double, Gesture::Triple};
inline constexpr std::array<CueSound, 2> allCueSounds{CueSound::Snap, CueSound::Clap};
inline constexpr std::array<Sensitivity, 3> allSensitivities{Sensitivity::Low, Sensitivity::Normal, Sensitivity::High};

QString rawValue(Gesture gesture);
QString rawValue(CueSound sound);
QString rawValue(Sensitivity sensitivity);
std::optional<Gesture> gestureFromRaw(const QString &raw);
std::optional<CueSound> cueSoundFromRaw(const QString &raw);
std::optional<Sensitivity> sensitivityFromRaw(const QString &raw);

// What the listener hands to the engine. Times are seconds on the detector's clock (10 ms frames
// counted from the start of listening).
struct CueTransient
{
    double time = 0;
    float peakDB = 0;
    bool operator==(const CueTransient &) const = default;
};
struct CueGesture
{
    Gesture gesture = Gesture::Double;
    CueSound sound = CueSound::Clap;
    double time = 0;  // the last onset
    float score = 0;  // the best classifier confidence found, 0 to 1
    bool operator==(const CueGesture &) const = default;
};
struct CueRejected
{
    QString reason;
    int transients = 0;
    double time = 0;
    bool operator==(const CueRejected &) const = default;
};
using CueEvent = std::variant<CueTransient, CueGesture, CueRejected>;
