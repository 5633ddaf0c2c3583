/*
 * Maps each action to its stored string and display texts through one table, and carries actions
 * out by passing them to the system objects the performer holds. Shortcuts are looked up by name
 * in a single folder, both for listing and for running. Muting the sound is the step here that
 * answers later, through a callback.
 */
#include "Actions.h"

#include "AudioSystem.h"
#include "DisplaySleep.h"
#include "PlaudaMicMuter.h"
#include "Processes.h"
#include "Worker.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

struct ActionInfo
{
    CueAction action;
    QString raw;
    QString title;
    QString symbol;
};

// The rows must stay in the order of the CueAction values, because info() uses the enum value as
// the index; NextTrack, value 1, reads the second row. A new action needs a row at its own
// position and a larger array size.
const std::array<ActionInfo, 7> &actionTable()
{
    static const std::array<ActionInfo, 7> table = {{
        {CueAction::PlayPause, u"playPause"_s, u"Play/Pause"_s, u"playpause.fill"_s},
        {CueAction::NextTrack, u"nextTrack"_s, u"Next track"_s, u"forward.fill"_s},
        {CueAction::MuteSound, u"muteSound"_s, u"Mute/unmute sound"_s, u"speaker.slash.fill"_s},
        {CueAction::MuteMic, u"muteMic"_s, u"Mute/unmute mic"_s, u"mic.slash.fill"_s},
        {CueAction::SleepDisplay, u"sleepDisplay"_s, u"Sleep display"_s, u"display"_s},
        {CueAction::Shortcut, u"shortcut"_s, u"Run a shortcut"_s, u"square.2.layers.3d"_s},
        {CueAction::Nothing, u"nothing"_s, u"Nothing"_s, u"minus.circle"_s},
    }};
    return table;
}

const ActionInfo &info(CueAction action)
{
    return actionTable()[size_t(action)];
}

}

QString rawValue(CueAction action)
{
    return info(action).raw;
}

// The comparison is exact and case-sensitive, so "playpause" gives nothing while "playPause" gives
// PlayPause.
std::optional<CueAction> cueActionFromRaw(const QString &raw)
{
    for (const ActionInfo &entry : actionTable())
        if (entry.raw == raw)
            return entry.action;
    return std::nullopt;
}

QString title(CueAction action)
{
    return info(action).title;
}

QString symbol(CueAction action)
{
    return info(action).symbol;
}

bool sendsMediaKey(CueAction action)
{
    return action == CueAction::PlayPause || action == CueAction::NextTrack;
}

QStringList Shortcuts::read(const QString &folder)
{
    QStringList names;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Executable, QDir::Name);
    for (const QFileInfo &entry : entries)
        names.append(entry.fileName());
    names.sort();
    return names;
}

void Shortcuts::list(Worker &worker, QObject *receiver, std::function<void(QStringList)> done) const
{
    // The folder is copied into the job, so the worker's thread never reads this object, which may
    // be gone by then.
    worker.run(receiver, [folder = m_folder] { return read(folder); }, std::move(done));
}

std::optional<QString> Shortcuts::program(const QString &name) const
{
    // The setting is a name, never a path: nothing outside the folder and no hidden file runs.
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.contains(QChar(0)))
        return std::nullopt;
    // The file is checked at each call, so a name saved earlier gives nothing once its file is
    // removed or loses its execute permission.
    const QFileInfo file(QDir(m_folder).filePath(name));
    if (!file.isFile() || !file.isExecutable())
        return std::nullopt;
    return file.absoluteFilePath();
}

void SystemActionPerformer::send(MediaKey key)
{
    m_keys.press(key);
}

void SystemActionPerformer::toggleSoundMute(Muted answer)
{
    const AudioSnapshot &snapshot = m_audio.snapshot();
    // Without a default output, or while its mute state is unknown, there is nothing to invert, so
    // the answer comes at once, before this function returns.
    if (snapshot.defaultSink.isEmpty() || !snapshot.defaultSinkMute) {
        answer(std::nullopt);
        return;
    }
    // The new state is fixed here from the snapshot and carried into the callback, so the answer
    // reports what was requested, and only when the server accepted it.
    const bool muted = !*snapshot.defaultSinkMute;
    m_audio.setSinkMute(snapshot.defaultSink, muted, [muted, answer = std::move(answer)](bool ok) {
        answer(ok ? std::optional<bool>(muted) : std::nullopt);
    });
}

void SystemActionPerformer::sleepDisplay()
{
    m_display.sleepNow();
}

void SystemActionPerformer::runShortcut(const QString &name)
{
    // A name that resolves to no program is passed over silently; the caller gets no sign of it.
    if (const std::optional<QString> program = m_shortcuts.program(name))
        m_processes.startDetached(*program, {});
}
