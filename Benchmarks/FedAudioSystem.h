#pragma once

// A sound server for the listening benchmarks: one microphone whose recording is room noise fed
// at real time from a thread of its own, in the deliveries the capture asked for, as the server's
// thread would; and what the whole process spent meanwhile.
#include "AudioSystem.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <numbers>
#include <random>
#include <thread>

namespace fed {

constexpr int rate = 16000;

// A room: a fan's 100 Hz hum and its harmonic, broadband noise, now and then a chair's creak.
inline std::vector<float> room()
{
    std::mt19937 random(11);
    std::normal_distribution<float> hiss(0.0f, 0.004f);
    std::vector<float> samples(size_t(8 * rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rate;
        const double hum = 0.01 * std::sin(2 * std::numbers::pi * 100 * t) + 0.004 * std::sin(2 * std::numbers::pi * 200 * t);
        const double creak = std::fmod(t, 3.7) < 0.08 ? 0.05 * std::sin(2 * std::numbers::pi * 730 * t) : 0.0;
        samples[i] = float(hum + creak) + hiss(random);
    }
    return samples;
}

// A recording fed from a thread at real time, in the deliveries asked for.
class FedCapture final : public AudioCapture
{
public:
    FedCapture(int frames, Frames onFrames) : AudioCapture(rate, 1)
    {
        m_feeder = std::thread([this, frames, onFrames = std::move(onFrames)] {
            const std::vector<float> audio = room();
            const auto step = std::chrono::microseconds(qint64(1e6 * frames / rate));
            auto next = std::chrono::steady_clock::now();
            size_t at = 0;
            while (!m_stop.load()) {
                if (at + size_t(frames) > audio.size())
                    at = 0;
                onFrames(std::span<const float>(audio.data() + at, size_t(frames)));
                heardAt(QDateTime::currentMSecsSinceEpoch());
                at += size_t(frames);
                next += step;
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~FedCapture() override
    {
        m_stop.store(true);
        m_feeder.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_feeder;
};

// One microphone, the default input, recorded by a Zoom call; and the loudspeakers, whose
// monitor is fed the same room (a recording of either gets it).
class FedAudioSystem final : public AudioSystem
{
public:
    FedAudioSystem()
    {
        m_snapshot.connected = true;
        m_snapshot.sources.push_back(AudioSource{u"mic"_qs, u"Desk Mic"_qs, false, false, {1.0f}, rate, 1});
        m_snapshot.sources.push_back(
            AudioSource{u"speakers.monitor"_qs, u"Monitor of Speakers"_qs, true, false, {1.0f}, rate, 1});
        m_snapshot.defaultSource = u"mic"_qs;
        m_snapshot.defaultSink = u"speakers"_qs;
        m_snapshot.defaultSinkMonitor = u"speakers.monitor"_qs;
        AudioProcess zoom;
        zoom.id = 3;
        zoom.pid = 4100;
        zoom.name = u"zoom"_qs;
        zoom.bundleID = u"us.zoom.Zoom"_qs;
        zoom.binary = u"zoom"_qs;
        zoom.isRunningInput = true;
        zoom.sources = {u"mic"_qs};
        m_snapshot.processes.push_back(zoom);
    }
    const AudioSnapshot &snapshot() const override { return m_snapshot; }
    // The call plays the other side's sound too (to the loudspeakers, whose monitor is fed).
    void setCallPlays(bool plays) { m_snapshot.processes.front().isRunningOutput = plays; }
    void setSourceMute(const QString &, bool, Done done) override { answer(std::move(done)); }
    void setSourceVolumes(const QString &, const std::vector<float> &, Done done) override { answer(std::move(done)); }
    std::unique_ptr<AudioCapture> capture(const CaptureRequest &request, AudioCapture::Frames onFrames,
                                          std::function<void()>) override
    {
        return std::make_unique<FedCapture>(request.bufferFrames, std::move(onFrames));
    }

private:
    void answer(Done done)
    {
        if (done)
            QMetaObject::invokeMethod(this, [done = std::move(done)] { done(true); }, Qt::QueuedConnection);
    }
    AudioSnapshot m_snapshot;
};

// What the whole process spends while it listens: processor time, and how often its threads went
// to sleep and were woken again (the voluntary context switches of every thread: the feeder
// standing for the server's thread, the analysis thread, the GUI thread). Measures the stretches
// between begin() and end(), added up.
class Usage
{
public:
    void begin()
    {
        m_cpuAt = cpuSeconds();
        m_wakeupsAt = wakeups();
        m_wallAt = std::chrono::steady_clock::now();
    }
    void end()
    {
        m_cpu += cpuSeconds() - m_cpuAt;
        m_wakeups += wakeups() - m_wakeupsAt;
        m_wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wallAt).count();
    }
    double wallSeconds() const { return m_wall; }
    // `core_percent` (the goal is under 3) and `wakeups_per_second` (the goal is under 25).
    void report(benchmark::State &state) const
    {
        state.counters["core_percent"] = m_wall > 0 ? 100 * m_cpu / m_wall : 0;
        state.counters["wakeups_per_second"] = m_wall > 0 ? double(m_wakeups) / m_wall : 0;
    }

private:
    static double cpuSeconds()
    {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        return double(cpu.tv_sec) + double(cpu.tv_nsec) / 1e9;
    }
    static long wakeups()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_nvcsw;
    }

    double m_cpu = 0, m_cpuAt = 0, m_wall = 0;
    long m_wakeups = 0, m_wakeupsAt = 0;
    std::chrono::steady_clock::time_point m_wallAt;
};

}
