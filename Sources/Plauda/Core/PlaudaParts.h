#pragma once

#include "Actions.h"
#include "AudioDeviceControl.h"
#include "CueEngine.h"
#include "PlaudaMicMuter.h"
#include "SoundSettingsLink.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>

class Platform;
class SettingsStore;
class SoundClassifier;

// The capsule that confirms a gesture, as the engine's wiring sees it. The tool's views draw it;
// without them, as in the engine's tests, nothing is shown.
class CueHeadsUp
{
public:
    virtual ~CueHeadsUp() = default;
    virtual void show(const HUDContent &content) = 0;
};

// Tappora's engine with what it acts through: the microphone muter over the default input, the
// performer of the gestures' actions on the platform's services, and the engine itself. The
// suite's tool and the stand-alone app each make one over their own settings store.
class PlaudaParts
{
public:
    // Lets a test or the screenshots replace what the engine asks of the system.
    using Adjust = std::function<void(CueEngine::Dependencies &)>;

    PlaudaParts(Platform &platform, SettingsStore &store, const Adjust &adjust = {});
    ~PlaudaParts();

    // The engine's outside operations on the platform's services. `hud` is asked at each gesture.
    static CueEngine::Dependencies dependencies(Platform &platform, std::function<CueHeadsUp *()> hud);
    // The classifier whose windows Tappora's gate reads: the platform's quick one, whose short
    // windows name a lone clap or snap. The platform's general sound classifier, heard as the
    // gate's windows or as a vote on a finished group, gave the evaluation's claps and snaps under
    // 10 % as clapping or finger snapping nearly every time and let 2 of 88 groups through. The hearing evaluation and the listening benchmark take it
    // from here too, so that they measure what the tool hears with.
    static const SoundClassifier &classifier(Platform &platform);
    // Where the user's commands live: Plauda/Shortcuts in the data folder.
    static QString shortcutsFolder(Platform &platform);

    AudioDeviceControl control;
    PlaudaMicMuter mic;
    SystemActionPerformer performer;
    std::unique_ptr<CueHeadsUp> hud;
    CueEngine engine;
    SoundSettingsLink soundSettings;
    // The tray's picture while the microphone is muted (a slashed microphone), drawn by the views.
    QImage mutedPicture;
};
