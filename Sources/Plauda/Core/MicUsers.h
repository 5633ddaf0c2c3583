#pragma once

#include <QString>

#include <optional>
#include <vector>

struct AudioProcess;

// Which other program has the microphone, read from the sound server's list of programs doing
// audio. Our own process and the programs of the shared ignore rule never count; a program
// without an app id does.
namespace MicUsers {

// The first program, in the server's order, that records from an input.
std::optional<AudioProcess> other(const std::vector<AudioProcess> &processes, qint64 ownPID);
// The name shown for a program: the name it gives itself without a helper's suffix, else the
// last part of its app id, else "Another app".
QString name(const AudioProcess &process);

}
