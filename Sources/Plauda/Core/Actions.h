#pragma once

#include "MediaKeys.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class AudioSystem;
class DisplaySleep;
class Worker;
class PlaudaMicMuter;
class Processes;

// The actions a gesture can run, stored by their raw value ("playPause"); any other string gives
// no action.
enum class CueAction { PlayPause, NextTrack, MuteSound, MuteMic, SleepDisplay, Shortcut, Nothing };

inline constexpr std::array<CueAction, 7> allCueActions{CueAction::PlayPause, CueAction::NextTrack,
                                                       CueAction::MuteSound, CueAction::MuteMic,
                                                       CueAction::SleepDisplay, CueAction::Shortcut,
                                                       CueAction::Nothing};

QString rawValue(CueAction action);
std::optional<CueAction> cueActionFromRaw(const QString &raw);
QString title(CueAction action);
QString symbol(CueAction action);
bool sendsMediaKey(CueAction action);

// The user's commands a gesture can run: the executable files in one folder, run by name with no
// arguments. A name is a plain file name in that folder, never a command line.
class Shortcuts
{
public:
    explicit Shortcuts(QString folder) : m_folder(std::move(folder)) {}

    const QString &folder() const { return m_folder; }
    // The names of the executable files, sorted; read on `worker`, handed to `done` on
    // `receiver`'s thread (never once the receiver is gone).
    void list(Worker &worker, QObject *receiver, std::function<void(QStringList)> done) const;
    // The same, read here.
    static QStringList read(const QString &folder);
    // The file a name runs; nothing for a name that is not a plain file name in the folder ("/",
    // "..", a leading dot) or not an executable file there.
    std::optional<QString> program(const QString &name) const;

private:
    QString m_folder;
};

// What the engine asks to be done on the system.
class ActionPerformer
{
public:
    // True when the output is now muted, false when not, nothing when that failed.
    using Muted = std::function<void(std::optional<bool>)>;

    virtual ~ActionPerformer() = default;
    virtual void send(MediaKey key) = 0;
    virtual void toggleSoundMute(Muted answer) = 0;
    virtual void sleepDisplay() = 0;
    virtual void runShortcut(const QString &name) = 0;
    virtual PlaudaMicMuter &mic() = 0;
};

class SystemActionPerformer final : public ActionPerformer
{
public:
    SystemActionPerformer(MediaKeys &keys, DisplaySleep &display, Processes &processes, AudioSystem &audio,
                          Shortcuts shortcuts, PlaudaMicMuter &mic)
        : m_keys(keys), m_display(display), m_processes(processes), m_audio(audio), m_shortcuts(std::move(shortcuts)),
          m_mic(mic) {}

    void send(MediaKey key) override;
    void toggleSoundMute(Muted answer) override;
    void sleepDisplay() override;
    void runShortcut(const QString &name) override;
    PlaudaMicMuter &mic() override { return m_mic; }

private:
    MediaKeys &m_keys;
    DisplaySleep &m_display;
    Processes &m_processes;
    AudioSystem &m_audio;
    Shortcuts m_shortcuts;
    PlaudaMicMuter &m_mic;
};
