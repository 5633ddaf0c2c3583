#pragma once

#include "EchoCanceller.h"

#include <span>
#include <vector>

// Takes the echo of what the computer plays out of the microphone's sound for a tool that hears
// it, while another app plays: the output's monitor is recorded beside the microphone, and each
// of the microphone's samples is handed on once the played sound its echo comes from is there.
// The monitor is recorded in deliveries of its own that may come after the microphone's (an echo
// 50 ms late whose played sound comes 100 ms late), so the microphone's samples wait here until
// the canceller can take their whole echo out, at most `longestWait`; further behind, the monitor
// is taken to have stalled and they go on as they are. Without cancelling the whole echo the
// result would depend on where the two recordings' deliveries fall.
//
// While no other app plays, or before any played sound came, the samples pass at once, as they
// are. One rate, mono, used by one thread at a time.
class EchoRemover
{
public:
    // Seconds the microphone's samples may wait for the played sound: a delivery of the monitor's
    // and more.
    static constexpr double longestWait = 0.5;

    explicit EchoRemover(double sampleRate);

    bool isPlaying() const { return m_playing; }
    // Whether another app plays: a change forgets what was played and learnt. Played sound is
    // taken only while it does.
    void setPlaying(bool playing);
    // The played samples given next began `leadSeconds` before the next samples take() gets (see
    // EchoCanceller::startPlayed).
    void startPlayed(double leadSeconds);
    // What the output played next, mono at the remover's rate, in order. Ignored while no other
    // app plays.
    void hearPlayed(std::span<const float> played);

    // Played sound came since another app began to play.
    bool hasPlayed() const { return m_hasPlayed; }
    // Whether take() may hold samples back or change them: played sound came, or samples still
    // wait.
    bool isRemoving() const { return m_hasPlayed || !m_waiting.empty(); }
    // The microphone's next samples; gives back those whose echo is out, in order: all of them,
    // some, none, or some held back from before with them. What it gives stays valid until the
    // next call. While isRemoving() is false it gives `microphone` itself.
    std::span<const float> take(std::span<const float> microphone);
    // What was taken out of each sample the last take() gave (0 where nothing was); empty when it
    // gave the microphone itself.
    std::span<const float> echoTaken() const { return m_echoTaken; }

    const EchoCanceller &canceller() const { return m_echo; }

private:
    double m_sampleRate;
    bool m_playing = false;
    bool m_hasPlayed = false; // played sound was given since another app began to play
    EchoCanceller m_echo;
    std::vector<float> m_waiting;   // the microphone's samples waiting for the played sound
    std::vector<float> m_cancelled; // what the last take() gave
    std::vector<float> m_echoTaken; // what was taken out of it
};
