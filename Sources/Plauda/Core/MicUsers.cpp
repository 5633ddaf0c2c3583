#include "MicUsers.h"

#include "AudioSystem.h"
#include "IgnoredAudioUsers.h"

#include <array>

namespace {

bool counts(const AudioProcess &process, qint64 ownPID)
{
    return process.pid != ownPID && !isIgnoredAudioUser(process);
}

}

std::optional<AudioProcess> MicUsers::other(const std::vector<AudioProcess> &processes, qint64 ownPID)
{
    for (const AudioProcess &process : processes)
        if (process.isRunningInput && counts(process, ownPID))
            return process;
    return std::nullopt;
}

QString MicUsers::name(const AudioProcess &process)
{
    // One pass in this order: a name ending in two of them loses the inner one only when it
    // comes later in the list.
    static const std::array<QString, 5> suffixes = {
        QStringLiteral(" Helper (Renderer)"), QStringLiteral(" Helper (GPU)"), QStringLiteral(" Helper (Plugin)"),
        QStringLiteral(" Helper"), QStringLiteral(" Graphics and Media")};
    QString shown = process.name;
    shown.remove(QChar(0x200E));
    for (const QString &suffix : suffixes)
        if (shown.endsWith(suffix))
            shown.chop(suffix.size());
    if (!shown.isEmpty())
        return shown;
    const QStringList parts = process.bundleID.split(u'.', Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        return parts.last();
    return QStringLiteral("Another app");
}
