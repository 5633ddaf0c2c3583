#pragma once

#include <QtGlobal>

#include <vector>

struct AudioProcess;

// Programs whose use of the microphone or the speakers never counts as another app's: the suite's
// own programs, speech and assistant services, and the level meters of the sound mixers (which
// record every input only to draw it). Both sound tools ask this one rule.
bool isIgnoredAudioUser(const AudioProcess &process);

// Whether a program other than ours (`ownPID`) and the ones above plays sound: the other side of a
// call, music, a video.
bool anotherIsPlaying(const std::vector<AudioProcess> &processes, qint64 ownPID);
