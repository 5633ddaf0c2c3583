#include "CuePipeline.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace {
// While the music is heard, the classifier hears it 30 dB down between the sounds that stand out.
constexpr float musicGain = 0.0316f;
}

CookbookFilter::CookbookFilter(Kind kind, double sampleRate, double cutoff)
{
    const double f = std::min(0.4 * sampleRate, cutoff);
    const double w = 2 * std::numbers::pi * f / sampleRate;
    const double alpha = std::sin(w) / std::numbers::sqrt2;
    const double a0 = 1 + alpha;
    Section section;
    if (kind == Kind::HighPass) {
        section.b0 = float((1 + std::cos(w)) / 2 / a0);
        section.b1 = float(-(1 + std::cos(w)) / a0);
    } else {
        section.b0 = float((1 - std::cos(w)) / 2 / a0);
        section.b1 = float((1 - std::cos(w)) / a0);
    }
    section.b2 = section.b0;
    section.a1 = float(-2 * std::cos(w) / a0);
    section.a2 = float((1 - alpha) / a0);
    m_sections = {section, section};
}

void CookbookFilter::run(std::span<float> samples)
{
    for (float &sample : samples) {
        float x = sample;
        for (Section &s : m_sections) {
            const float y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2;
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = y;
            x = y;
        }
        sample = x;
    }
}

FrameMeter::FrameMeter(double sampleRate) : frameLength(std::max(1, int(std::lround(sampleRate * 0.01))))
{
}

BlockPeakMeter::BlockPeakMeter(double sampleRate) : blockLength(std::max(1, int(std::lround(sampleRate * 0.0025))))
{
}

void WindowInbox::append(const SoundWindow &window)
{
    const std::lock_guard guard(m_lock);
    m_windows.push_back(window);
}

std::vector<SoundWindow> WindowInbox::drain()
{
    std::vector<SoundWindow> taken;
    {
        const std::lock_guard guard(m_lock);
        taken.swap(m_windows);
    }
    std::ranges::stable_sort(taken, {}, &SoundWindow::end);
    return taken;
}

StreamClassifier::StreamClassifier(const SoundClassifier &classifier, double sampleRate)
    : m_stream(classifier.makeStream(sampleRate))
{
}

SoundWindow StreamClassifier::window(const SoundVerdict &verdict)
{
    return {verdict.start,
            verdict.end,
            float(verdict.confidence(u"clapping"_s)),
            float(verdict.confidence(u"finger_snapping"_s)),
            float(verdict.confidence(u"typing"_s)),
            float(verdict.confidence(u"speech"_s))};
}

void StreamClassifier::analyze(std::span<const float> samples)
{
    if (m_stream)
        m_stream->analyze(samples.data(), qsizetype(samples.size()),
                          [this](const SoundVerdict &verdict) { m_inbox.append(window(verdict)); });
}

CuePipeline::CuePipeline(double sampleRate, Sensitivity sensitivity, CueSound sound, const SoundClassifier *classifier)
    : detector(TransientPattern::Tuning{}, sensitivity, sound)
    , m_sampleRate(sampleRate)
    , m_echo(sampleRate)
    , m_meter(sampleRate)
    , m_blocks(sampleRate)
    , m_highPass(sampleRate, playingCutoff)
    , m_echoBassCutter(sampleRate, echoBassCutoff)
    , m_bassCutter(sampleRate, bassCutoff)
    , m_bassMeter(sampleRate, bassBand)
{
    m_bassBefore.fill(-180);
    if (classifier)
        m_classifier = std::make_unique<StreamClassifier>(*classifier, sampleRate);
}

void CuePipeline::setMacIsPlaying(bool playing)
{
    if (playing == m_macIsPlaying)
        return;
    m_macIsPlaying = playing;
    m_highPass = HighPass(m_sampleRate, playingCutoff);
    m_blocks = BlockPeakMeter(m_sampleRate);
    m_echo.setPlaying(playing);
    m_echoBassCutter = HighPass(m_sampleRate, echoBassCutoff);
    detector.pattern.setMacIsPlaying(playing);
}

void CuePipeline::hearPlayed(std::span<const float> played)
{
    m_echo.hearPlayed(played);
}

void CuePipeline::startPlayed(double leadSeconds)
{
    m_echo.startPlayed(leadSeconds);
}

void CuePipeline::expandFrame(float level, float bass, size_t last)
{
    const TransientPattern &pattern = detector.pattern;
    // A beat of the music stands out too, but is the music: heard down with it, so that drums
    // around a clap do not fill the classifier's window. So is a sound that stands out without a
    // transient's onset (a note that swells, a chord that climbs): only what could be a clap or a
    // snap is heard in full.
    const bool standsOut = level >= pattern.backgroundPeakDB() + pattern.tuning.standOutDB && !pattern.hearingBeat()
        && pattern.rising();
    // Heard from the frame it stands out until it sinks back into the music (the margin at which
    // the detector stops calling a frame busy while playing).
    const bool wasOpen = m_open;
    m_open = standsOut || (m_open && level >= pattern.backgroundPeakDB() + pattern.tuning.playingQuietDB);
    const float gain = m_open ? 1.0f : musicGain;
    // Bass as loud as in the frames just before the sound is the music's; bass that rises with the
    // sound (a drum, a knock on a door) is its own and is heard with it.
    if (m_open && !wasOpen) {
        m_bassAtOpen = *std::max_element(m_bassBefore.begin(), m_bassBefore.end());
        m_ownBass = false;
    }
    const bool wasCut = wasOpen && !m_ownBass;
    m_ownBass = m_open && (m_ownBass || bass > m_bassAtOpen + ownBassDB);
    std::rotate(m_bassBefore.begin(), m_bassBefore.begin() + 1, m_bassBefore.end());
    m_bassBefore.back() = bass;
    // The frame's samples in this buffer (the part of a frame begun in the previous one kept the
    // gain the frame before ended on).
    // A sound that stands out is heard from its first sample; the music fades back in or out
    // across the frame, so that no step of the gain itself clicks.
    const size_t first = last + 1 >= size_t(m_meter.frameLength) ? last + 1 - size_t(m_meter.frameLength) : 0;
    const size_t from = standsOut && !wasOpen ? soundStart(first, last) : first;
    const auto count = float(last + 1 - first);
    // The frame in which a sound heard without the music's bass fades back into the music is
    // without it too.
    m_cut = m_open ? !m_ownBass : wasCut;
    const std::vector<float> &source = m_cut ? m_withoutBass : m_heard;
    for (size_t i = first; i <= last; ++i)
        m_heard[i] = source[i]
            * (standsOut ? (i >= from ? 1.0f : m_gain) : m_gain + (gain - m_gain) * float(i - first + 1) / count);
    m_gain = gain;
}

size_t CuePipeline::soundStart(size_t first, size_t last) const
{
    // The first millisecond within 10 dB of the frame's loudest: the music before it in the same
    // frame stays down with the rest of the music, so that the sound rises from the quiet at once
    // as it does in a quiet room, not in two steps (the music, then the clap), which is a knock's
    // rise. Measured as the detector measures, above 3 kHz: as the microphone took it, a chord
    // may come within 10 dB of a clap's loudest millisecond and be taken for its start.
    const size_t block = std::max<size_t>(1, size_t(std::lround(m_sampleRate * 0.001)));
    const auto power = [&](size_t at) {
        double sum = 0;
        for (size_t i = at; i <= std::min(last, at + block - 1); ++i)
            sum += double(m_filtered[i]) * m_filtered[i];
        return sum;
    };
    double loudest = 0;
    for (size_t at = first; at <= last; at += block)
        loudest = std::max(loudest, power(at));
    for (size_t at = first; at <= last; at += block)
        if (power(at) * 10 >= loudest)
            return at;
    return first;
}

std::vector<CueEvent> CuePipeline::process(std::span<const float> buffer)
{
    if (!m_echo.isRemoving())
        return hear(buffer);
    const std::span<const float> ready = m_echo.take(buffer);
    if (ready.empty())
        return {};
    return hear(ready);
}

std::vector<CueEvent> CuePipeline::hear(std::span<const float> buffer)
{
    std::vector<CueEvent> events;
    if (m_classifier) {
        for (const SoundWindow &window : m_classifier->inbox().drain()) {
            detector.gate.add(window);
            detector.resolve(events);
        }
    }
    std::span<const float> measured = buffer;
    if (m_macIsPlaying) {
        m_filtered.assign(buffer.begin(), buffer.end());
        m_highPass.run(m_filtered);
        measured = m_filtered;
        if (m_echo.hasPlayed()) {
            // Filtered from the first played sound on, so that it is settled by the time the
            // canceller has found the echo (a second of music at least).
            m_withoutEchoBass.assign(buffer.begin(), buffer.end());
            m_echoBassCutter.run(m_withoutEchoBass);
            if (m_echo.canceller().delaySeconds())
                measured = m_withoutEchoBass;
        }
    }
    const bool expand = m_macIsPlaying;
    if (expand) {
        if (!m_expanding) {
            m_bassCutter = HighPass(m_sampleRate, bassCutoff);
            m_bassMeter = LowPass(m_sampleRate, bassBand);
            m_bassSum = 0;
            m_bassBefore.fill(-180);
        }
        m_heard.assign(buffer.begin(), buffer.end());
        m_bass.assign(buffer.begin(), buffer.end());
        m_bassMeter.run(m_bass);
        // Cut from the microphone's whole stream, so that the cutter is settled wherever a sound
        // is taken from it.
        m_withoutBass.assign(buffer.begin(), buffer.end());
        m_bassCutter.run(m_withoutBass);
    } else {
        m_open = false;
        m_gain = 1.0f;
    }
    m_expanding = expand;
    for (size_t at = 0; at < measured.size(); ++at) {
        if (m_macIsPlaying)
            m_blocks.add(measured[at]);
        if (expand)
            m_bassSum += double(m_bass[at]) * m_bass[at];
        std::optional<float> level = m_meter.add(measured[at]);
        if (!level)
            continue;
        if (m_macIsPlaying)
            level = m_blocks.take();
        // The detector first, so that the classifier's gain knows whether this frame began a beat.
        std::vector<TransientPattern::Event> fed = detector.pattern.feed(*level);
        if (expand) {
            const double power = m_bassSum / m_meter.frameLength;
            m_bassSum = 0;
            expandFrame(*level, power > 1e-18 ? 10.0f * float(std::log10(power)) : -180.0f, at);
        }
        for (TransientPattern::Event &event : fed) {
            if (auto *transient = std::get_if<TransientPattern::Transient>(&event)) {
                events.push_back(CueTransient{transient->time, transient->peakDB});
            } else if (auto *rejected = std::get_if<TransientPattern::Rejected>(&event)) {
                events.push_back(CueRejected{std::move(rejected->reason), rejected->transients, rejected->time});
            } else if (auto *pattern = std::get_if<TransientPattern::Pattern>(&event)) {
                // Waits for the classifier; the detector's clock has already moved past this frame.
                detector.pending = CueDetector::Pending{pattern->gesture, std::move(pattern->onsets),
                                                        detector.pattern.time()};
            }
        }
        detector.resolve(events);
    }
    if (expand) {
        // The samples of a frame that ends in the next buffer keep the gain the last frame ended on.
        const std::vector<float> &source = m_cut ? m_withoutBass : m_heard;
        for (size_t i = m_heard.size() - std::min(m_heard.size(), size_t(m_meter.count)); i < m_heard.size(); ++i)
            m_heard[i] = source[i] * m_gain;
    }
    if (m_classifier)
        m_classifier->analyze(expand ? std::span<const float>(m_heard) : buffer);
    return events;
}
