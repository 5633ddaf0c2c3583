#pragma once

#include <QString>

#include <optional>
#include <vector>

// A WAV file's sound as interleaved floats from -1 to 1: 8, 16, 24 and 32-bit PCM and 32-bit float.
struct WavFile
{
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;

    int frames() const { return channels ? int(samples.size()) / channels : 0; }

    // Nothing when the file cannot be read or is no WAV file of those kinds.
    static std::optional<WavFile> read(const QString &path);
    // The same sound with `channels` channels (mixed down, or the first copied) at `sampleRate`
    // (linear interpolation).
    WavFile converted(int sampleRate, int channels) const;
    // Writes the sound as 16-bit PCM; false when the file cannot be written.
    bool write(const QString &path) const;
};
