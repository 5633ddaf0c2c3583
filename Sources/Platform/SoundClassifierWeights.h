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
//   clapping             5 ms noise bursts; finger_snapping: 25 ms high noise clicks
//   sneeze               a breath, then a bright noise burst
//   dog_bark, dog        short falling sawtooth barks (both labels learn the same sounds)
//   baby_crying          long wavering sawtooth wails; door_bell: two decaying chimes
//   typing               trains of quiet 4 ms clicks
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
    {"speech", 0.895,
     {3.503, 0.156, 0.719, 4.573, 2.381, 4.927, -9.029, -4.597, 6.813, 8.014, 4.094, 0.031, -1.349, 0.638, -1.011, -8.998, -0.493, 2.888, -2.040, 0.702, -0.575, -0.033}},
    {"music", -2.046,
     {-10.733, 8.613, 5.318, -1.482, 3.646, -14.862, 6.202, 0.508, -22.945, -2.113, -9.176, 0.265, 1.890, -1.700, -1.758, 5.545, 3.451, -1.345, -5.156, 6.959, -2.465, 0.118}},
    {"cough", -5.693,
     {-1.987, -4.772, -1.900, 3.173, 18.298, 8.985, -3.515, -0.671, -8.213, -0.158, -0.138, 0.148, 1.451, -0.226, -1.071, 0.201, -4.348, -5.202, -3.539, -18.290, 0.510, 0.672}},
    {"sneeze", -5.424,
     {5.407, -3.873, -6.641, -8.271, 7.103, 19.801, -0.636, 0.554, -22.099, 2.336, 1.144, 0.331, -1.851, -0.301, -2.808, 3.066, -2.790, -2.091, -1.175, -8.819, -1.055, 0.151}},
    {"dog_bark", -12.799,
     {-0.201, -11.549, 6.102, 2.833, 5.524, 0.132, -1.611, -0.663, -6.102, 0.908, -1.340, 0.283, 2.098, -1.785, 0.300, -1.805, 0.224, 0.045, 10.365, 12.157, 3.613, -0.354}},
    {"dog", -12.799,
     {-0.201, -11.549, 6.102, 2.833, 5.524, 0.132, -1.611, -0.663, -6.102, 0.908, -1.340, 0.283, 2.098, -1.785, 0.300, -1.805, 0.224, 0.045, 10.365, 12.157, 3.613, -0.354}},
    {"baby_crying", -7.839,
     {7.292, -11.834, -0.300, -1.299, 1.552, 1.345, -0.833, -0.085, -5.274, 0.665, -0.900, -1.467, 0.552, 0.692, -2.658, 0.679, 1.860, 0.891, 11.705, -16.367, 0.337, 1.010}},
    {"door_bell", -2.849,
     {7.126, -3.063, -8.371, 0.574, 7.924, 8.785, -4.171, -1.083, -19.528, 0.106, -1.122, 0.247, -4.061, -0.993, 0.051, -0.520, -0.359, -3.494, 7.208, 1.350, -0.168, 0.716}},
    {"knock", -2.000,
     {4.464, 4.908, -0.352, -3.150, -6.859, -5.195, -1.686, -1.564, -5.787, -2.652, 1.126, 0.111, 4.323, -2.580, 3.355, -4.821, -3.134, -1.364, 4.545, -4.913, 0.990, -1.354}},
    {"typing", -5.713,
     {1.489, -1.082, -2.689, -3.843, 4.360, -4.367, 3.437, 2.475, -0.063, 3.282, 0.230, -0.219, 6.957, -2.015, 1.710, -0.524, -2.684, -0.613, -0.167, -2.205, -1.743, 0.170}},
    {"clapping", 0.507,
     {1.101, -2.095, -2.571, -2.168, 4.515, 8.264, -0.260, 0.836, 0.983, 3.894, -0.354, -1.164, -9.451, -2.982, 2.307, -6.305, -4.084, -0.231, -0.867, -1.323, 0.559, -0.319}},
    {"finger_snapping", 3.345,
     {0.943, 0.560, -3.163, -0.020, -5.083, 14.500, -1.400, -0.944, -7.730, 4.022, 0.289, -1.463, -8.160, -3.611, 2.694, -3.487, -3.549, -2.969, -2.772, -15.215, -0.943, -0.029}},
};

}
