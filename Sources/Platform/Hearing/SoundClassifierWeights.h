#pragma once

#include "SoundFeatures.h"

#include <array>

// The sound classifier's weights: each label's confidence is the logistic of its bias plus the
// weighted sum of the window's features, in the order of SoundFeatures::Index:
//   Band63 Band125 Band250 Band500 Band1k Band2k Band4k Centroid Flatness Rolloff Flux Onset Onsets
//   Burst Decay Sustain Harmonicity Voiced Pitch PitchSpread Modulation Contrast
// Fitted by SoundClassifierTuning (Tests/PlatformTests) on its own sounds, none of which the
// evaluation uses; the labels on which a tool mutes had their bias lowered until speech, music and
// noise of that set stay under the tool's threshold. Rerun it after changing a feature.
//   speech, music        espeak-ng voices and sox chords: what must never mute
//   cough, knock         band-passed noise bursts; damped low thumps in twos and threes
//   clapping             5 ms noise bursts; finger_snapping: 25 ms high noise clicks; both in ones,
//                        twos and threes
//   sneeze               a breath, then a bright noise burst
//   dog_bark, dog        short falling sawtooth barks (both labels learn the same sounds)
//   baby_crying          long wavering sawtooth wails; door_bell: two decaying chimes
//   typing               trains of quiet 4 ms clicks; its bias lowered until claps and snaps in twos
//                        and threes stay under 0.5, since typing vetoes them
// The last six are stand-ins made by sox, not recordings: treat their scores as rough.
namespace SoundClassifierWeights {

struct Row
{
    const char *label;
    double bias;
    std::array<double, SoundFeatures::Count> weights;
};

// Windows whose loudest frame is quieter than this (dBFS) name nothing.
constexpr double quietDb = -66;

constexpr Row table[] = {
    {"speech", 1.147,
     {4.320, 0.091, 0.724, 4.617, 2.177, 5.281, -8.838, -4.483, 4.999, 7.628, 3.585, -0.002, -0.695, 0.719, -1.119, -9.491, -0.513, 3.163, -1.947, 0.588, -0.766, 0.073}},
    {"music", -1.695,
     {-12.321, 8.218, 4.761, -2.153, 3.451, -14.818, 6.113, 0.385, -21.931, -2.486, -8.817, 0.227, 1.942, -1.689, -1.764, 5.428, 3.607, -1.250, -5.182, 7.066, -2.451, 0.133}},
    {"cough", -5.355,
     {-2.467, -4.829, -2.039, 3.148, 18.127, 8.859, -3.629, -0.719, -8.683, -0.331, -0.223, 0.176, 1.547, -0.218, -1.021, 0.153, -4.630, -5.165, -3.384, -17.517, 0.480, 0.645}},
    {"sneeze", -7.108,
     {7.393, -3.421, -6.317, -10.044, 5.623, 19.867, -0.308, 0.642, -20.035, 1.205, 1.436, 0.306, 0.525, 0.731, -3.236, 2.431, -2.007, -2.178, -0.845, 1.272, -0.389, 0.073}},
    {"dog_bark", -9.546,
     {0.302, -11.637, 5.706, 2.992, 3.970, 1.753, -1.701, -0.692, -7.756, 1.015, -1.778, 0.266, 1.672, -2.272, 0.608, -2.684, -1.714, -0.285, 10.804, 12.901, 2.715, -0.279}},
    {"dog", -9.546,
     {0.302, -11.637, 5.706, 2.992, 3.970, 1.753, -1.701, -0.692, -7.756, 1.015, -1.778, 0.266, 1.672, -2.272, 0.608, -2.684, -1.714, -0.285, 10.804, 12.901, 2.715, -0.279}},
    {"baby_crying", -8.352,
     {6.204, -10.020, 0.396, 0.094, 1.935, 3.314, -1.265, -0.155, -7.507, 0.659, -0.797, -1.272, 0.126, 1.565, -2.449, -0.371, 1.371, 0.303, 11.406, -7.118, 0.230, 0.396}},
    {"door_bell", -4.717,
     {2.030, -2.062, -5.063, 4.038, 13.028, 9.572, -5.590, -1.327, -15.923, 0.474, -1.271, 0.391, -5.090, -0.450, 0.405, 1.880, -1.637, -6.748, 7.340, 3.907, 0.024, -0.034}},
    {"knock", -2.468,
     {5.188, 5.126, 0.003, -2.975, -6.515, -5.041, -1.697, -1.558, -5.450, -2.597, 1.088, 0.136, 4.504, -2.511, 3.269, -4.627, -3.191, -1.410, 4.682, -5.125, 0.992, -1.314}},
    {"typing", -13.761,
     {4.948, 0.289, -2.173, -6.558, 5.091, -28.606, 8.306, 4.474, 1.069, 5.171, -0.214, 0.662, 7.591, 0.133, 0.871, 2.862, -1.505, -0.056, 0.101, -0.390, -2.706, 0.522}},
    {"clapping", 0.909,
     {3.205, -2.072, -3.111, -2.662, 3.821, 8.187, -0.824, 0.527, 0.978, 4.473, 0.068, -0.894, -7.320, -3.546, 1.764, -5.286, -4.845, -0.383, -0.755, -1.159, 0.309, -0.333}},
    {"finger_snapping", -2.236,
     {4.002, -0.824, -3.377, -3.881, -12.230, 16.618, 0.947, 0.368, -8.884, 2.850, 0.384, -0.847, -5.105, -1.893, 2.428, -0.956, -2.927, -0.655, -1.693, -6.587, -0.141, 0.362}},
};

}
