#pragma once

#include <QString>

#include <memory>

class AppCatalog;
class AudioSystem;
class Clock;
class DisplaySleep;
class FolderWatcher;
class KeyEvents;
class MediaKeys;
class Pasteboard;
class Paths;
class Processes;
class Scheduler;
class Screenshots;
class SettingsStore;
class SessionEvents;
class SettingsStores;
class SoundClassifier;
class SystemInfo;
class TextRecognizer;
class Trash;
class WindowInspector;
class Workspace;

// One instance of every platform service. The composition root (the suite's main, or a
// stand-alone tool's main) makes it once and passes it down by reference; tests build it from
// fakes. Nothing reaches a service through a global.
class Platform
{
public:
    struct Services
    {
        // Made and destroyed where every service is a complete type, so code that fills in only
        // the services it needs does not have to include the others.
        Services();
        Services(Services &&) noexcept;
        Services &operator=(Services &&) noexcept;
        ~Services();

        std::unique_ptr<Clock> clock;
        std::unique_ptr<Scheduler> scheduler;
        std::unique_ptr<SystemInfo> systemInfo;
        std::unique_ptr<Paths> paths;
        std::unique_ptr<SettingsStores> settings;
        std::unique_ptr<FolderWatcher> folderWatcher;
        std::unique_ptr<Trash> trash;
        std::unique_ptr<AppCatalog> appCatalog;
        std::unique_ptr<KeyEvents> keyEvents;
        std::unique_ptr<WindowInspector> windowInspector;
        std::unique_ptr<Pasteboard> pasteboard;
        std::unique_ptr<Workspace> workspace;
        std::unique_ptr<Screenshots> screenshots;
        std::unique_ptr<TextRecognizer> textRecognizer;
        std::unique_ptr<AudioSystem> audioSystem;
        std::unique_ptr<SessionEvents> sessionEvents;
        std::unique_ptr<SoundClassifier> soundClassifier;
        // Short windows and a verdict soon after a sharp sound, for telling claps and snaps from
        // other clicks; soundClassifier stands in when none is set.
        std::unique_ptr<SoundClassifier> quickSoundClassifier;
        std::unique_ptr<MediaKeys> mediaKeys;
        std::unique_ptr<DisplaySleep> displaySleep;
        std::unique_ptr<Processes> processes;
    };

    explicit Platform(Services services);
    virtual ~Platform();
    Platform(const Platform &) = delete;
    Platform &operator=(const Platform &) = delete;

    Clock &clock() const { return *m_services.clock; }
    Scheduler &scheduler() const { return *m_services.scheduler; }
    SystemInfo &systemInfo() const { return *m_services.systemInfo; }
    Paths &paths() const { return *m_services.paths; }
    SettingsStores &settings() const { return *m_services.settings; }
    FolderWatcher &folderWatcher() const { return *m_services.folderWatcher; }
    Trash &trash() const { return *m_services.trash; }
    AppCatalog &appCatalog() const { return *m_services.appCatalog; }
    KeyEvents &keyEvents() const { return *m_services.keyEvents; }
    WindowInspector &windowInspector() const { return *m_services.windowInspector; }
    Pasteboard &pasteboard() const { return *m_services.pasteboard; }
    Workspace &workspace() const { return *m_services.workspace; }
    Screenshots &screenshots() const { return *m_services.screenshots; }
    TextRecognizer &textRecognizer() const { return *m_services.textRecognizer; }
    AudioSystem &audioSystem() const { return *m_services.audioSystem; }
    SessionEvents &sessionEvents() const { return *m_services.sessionEvents; }
    SoundClassifier &soundClassifier() const { return *m_services.soundClassifier; }
    SoundClassifier &quickSoundClassifier() const
    {
        return m_services.quickSoundClassifier ? *m_services.quickSoundClassifier : *m_services.soundClassifier;
    }
    MediaKeys &mediaKeys() const { return *m_services.mediaKeys; }
    DisplaySleep &displaySleep() const { return *m_services.displaySleep; }
    Processes &processes() const { return *m_services.processes; }

    std::unique_ptr<SettingsStore> openSettings(const QString &domain) const;

private:
    Services m_services;
};
