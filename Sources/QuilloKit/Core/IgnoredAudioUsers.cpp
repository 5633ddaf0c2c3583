/*
 * Decides which audio clients count as another app. A client is ignored if its app id starts with
 * a listed prefix or its binary is on a second list, and the playback check applies that rule to
 * each process it is given.
 */
#include "IgnoredAudioUsers.h"

#include "AudioSystem.h"
#include "QuilloApp.h"

#include <QStringList>

#include <algorithm>

namespace {

// Compared as case-sensitive prefixes of the app id.
const QStringList &ignoredPrefixes()
{
    static const QStringList prefixes = {
        QuilloApp::bundlePrefix() + u'.',
        QStringLiteral("com.apple.CoreSpeech"),
        QStringLiteral("com.apple.corespeechd"),
        QStringLiteral("com.apple.siri"),
        QStringLiteral("com.apple.accessibility.heard"),
        QStringLiteral("com.apple.SpeechRecognitionCore"),
        QStringLiteral("com.apple.assistant"),
        QStringLiteral("com.apple.controlcenter"),
        QStringLiteral("pavucontrol"),
        QStringLiteral("org.PulseAudio.pavucontrol"),
        QStringLiteral("org.pulseaudio.pavucontrol"),
        QStringLiteral("org.gnome.Settings"),
        QStringLiteral("gnome-control-center"),
        QStringLiteral("org.kde.plasma-pa"),
        QStringLiteral("org.pipewire.Helvum"),
    };
    return prefixes;
}

// The same mixers known by their binary, for clients that give no app id.
const QStringList &ignoredBinaries()
{
    static const QStringList binaries = {QStringLiteral("pavucontrol"), QStringLiteral("pavucontrol-qt"),
                                         QStringLiteral("gnome-control-center"), QStringLiteral("plasmashell")};
    return binaries;
}

}

// The binary is compared whole, unlike the id, and also when an id is present but matches no
// prefix.
bool isIgnoredAudioUser(const AudioProcess &process)
{
    for (const QString &prefix : ignoredPrefixes())
        if (process.bundleID.startsWith(prefix))
            return true;
    return ignoredBinaries().contains(process.binary);
}

// Only output counts, so a process that merely records is passed over; an empty list gives false.
bool anotherIsPlaying(const std::vector<AudioProcess> &processes, qint64 ownPID)
{
    return std::any_of(processes.begin(), processes.end(), [&](const AudioProcess &process) {
        return process.isRunningOutput && process.pid != ownPID && !isIgnoredAudioUser(process);
    });
}
