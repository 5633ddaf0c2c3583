/*
 * Decodes WAV bytes into interleaved floats, changes their rate or channel count, and encodes them
 * again as 16-bit PCM. Reading first walks the chunks to find the format and the sound data, and
 * decodes only after the walk, so the two may come in either order. Conversion leaves its source
 * untouched and settles the channels before the rate. Writing builds the whole file in memory,
 * then commits it through QSaveFile, so a failed write leaves a file already at that path as it
 * was.
 */
#include "WavFile.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Each byte passes through quint8 because plain char may be signed: 0x80 would otherwise widen
// with its upper bits set and spoil the other bytes.
quint32 le32(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16
        | quint32(quint8(p[3])) << 24;
}
quint16 le16(const char *p) { return quint16(quint8(p[0]) | quint8(p[1]) << 8); }

}

std::optional<WavFile> WavFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;

    int format = 0, channels = 0, rate = 0, bits = 0;
    const char *data = nullptr;
    qsizetype dataSize = 0;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = le32(bytes.constData() + at + 4);
        const char *body = bytes.constData() + at + 8;
        // A chunk that claims more bytes than remain is cut to what is there, so a truncated file
        // still gives the samples it holds.
        const qsizetype available = std::min(size, bytes.size() - at - 8);
        if (id == "fmt " && available >= 16) {
            format = le16(body);
            channels = le16(body + 2);
            rate = int(le32(body + 4));
            bits = le16(body + 14);
            if (format == 0xFFFE && available >= 26) // extensible: the sub-format's first two bytes
                format = le16(body + 24);
        } else if (id == "data") {
            data = body;
            dataSize = available;
        }
        // Chunks are padded to an even length that their size leaves out: a size of 5 moves on by
        // 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    if (!data || channels < 1 || rate < 1 || !(pcm || flt))
        return std::nullopt;

    WavFile wav;
    wav.sampleRate = rate;
    wav.channels = channels;
    const int width = bits / 8;
    // Rounds down to whole frames: 10 bytes of 16-bit stereo hold 5 samples, of which 4 are kept.
    const qsizetype count = dataSize / width / channels * channels;
    wav.samples.resize(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const char *p = data + i * width;
        float value = 0;
        if (flt) {
            std::memcpy(&value, p, 4);
        } else if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 128 becomes 0.
            value = (float(quint8(p[0])) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            value = float(qint16(le16(p))) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes fill the top of the 32 bits, so the shift back down by 8 carries the
            // sign: FF FF FF gives -1, not 16777215.
            const qint32 v = qint32(quint32(quint8(p[0])) << 8 | quint32(quint8(p[1])) << 16 | quint32(quint8(p[2])) << 24);
            value = float(v >> 8) / 8388608.0f;
        } else {
            value = float(double(qint32(le32(p))) / 2147483648.0);
        }
        wav.samples[size_t(i)] = value;
    }
    return wav;
}

WavFile WavFile::converted(int rate, int outChannels) const
{
    WavFile out;
    out.sampleRate = rate;
    out.channels = outChannels;
    // Without frames to read or a usable target the result carries the requested format but no
    // samples; this also keeps the divisions below from dividing by zero.
    if (!channels || !sampleRate || rate < 1 || outChannels < 1)
        return out;
    // Mixed down (or copied) first, then resampled.
    const int inFrames = frames();
    // Despite its name this holds outChannels interleaved values per frame, still at the source
    // rate.
    std::vector<float> mono(size_t(inFrames) * size_t(outChannels));
    for (int f = 0; f < inFrames; ++f) {
        for (int c = 0; c < outChannels; ++c) {
            float value = 0;
            if (outChannels == 1) {
                for (int k = 0; k < channels; ++k)
                    value += samples[size_t(f * channels + k)];
                value /= float(channels);
            } else {
                // Output channels beyond the source's repeat its last one; source channels beyond
                // the output's are dropped.
                value = samples[size_t(f * channels + std::min(c, channels - 1))];
            }
            mono[size_t(f * outChannels + c)] = value;
        }
    }
    if (rate == sampleRate) {
        out.samples = std::move(mono);
        return out;
    }
    // The product is taken in 64 bits, as frames times rate soon exceeds 32. Going from 8000 to
    // 16000, 3 frames become 6; the last reads position 2.5, where `right` is held at frame 2, so
    // it repeats the final sample.
    const qint64 outFrames = qint64(inFrames) * rate / sampleRate;
    out.samples.resize(size_t(outFrames) * size_t(outChannels));
    for (qint64 f = 0; f < outFrames; ++f) {
        const double at = double(f) * sampleRate / rate;
        const int left = int(at);
        const int right = std::min(left + 1, inFrames - 1);
        const float t = float(at - left);
        for (int c = 0; c < outChannels; ++c)
            out.samples[size_t(f * outChannels + c)] = mono[size_t(left * outChannels + c)] * (1 - t)
                + mono[size_t(right * outChannels + c)] * t;
    }
    return out;
}

bool WavFile::write(const QString &path) const
{
    const auto le = [](QByteArray &out, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
    };
    const auto dataSize = quint32(samples.size() * 2);
    QByteArray out("RIFF");
    // The 36 bytes are "WAVE" (4), the whole format chunk (24) and the data chunk's header (8).
    le(out, 36 + dataSize, 4);
    out.append("WAVEfmt ");
    le(out, 16, 4);
    le(out, 1, 2); // PCM
    le(out, quint32(channels), 2);
    le(out, quint32(sampleRate), 4);
    le(out, quint32(sampleRate * channels * 2), 4);
    le(out, quint32(channels * 2), 2);
    le(out, 16, 2);
    out.append("data");
    le(out, dataSize, 4);
    // Clamping first keeps louder samples from wrapping around in 16 bits. The scale is 32767
    // while read() divides by 32768, so a full-scale 1.0 comes back slightly smaller.
    for (float sample : samples)
        le(out, quint32(quint16(qint16(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767)))), 2);
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.commit();
}
