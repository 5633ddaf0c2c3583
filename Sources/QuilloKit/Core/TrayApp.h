#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

class SettingsStore;

// A tool's stand-alone application object: the tool's engines without the suite. The kit's tray
// host (runTrayApp) makes it once it holds the one-copy guard, shows its panel from the tray and
// tells it when launching finished and when the app quits.
class TrayApp : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The app's own settings store (the first-start hint is remembered there).
    virtual SettingsStore &standardStore() const = 0;
    // What the panel window is made with, besides the app's context "quilloApp".
    virtual QVariantMap panelProperties() const = 0;
    // The tray icon's symbol and tool tip while they differ from the tool's own (a pause); empty otherwise.
    virtual QString traySymbol() const { return {}; }
    virtual QString trayLabel() const { return {}; }
    // A short text drawn after the symbol (a share); empty for none.
    virtual QString trayText() const { return {}; }
    // A picture of the app's own in place of the symbol (a sound tool's muted microphone), shown
    // in its own colours; none otherwise.
    virtual QImage trayPicture() const { return {}; }

    // Launching finished.
    virtual void didFinishLaunching() {}
    // Launched again while running: true when the app answered it itself (a window of its own
    // shown); otherwise the hint says where the app lives.
    virtual bool reopen() { return false; }
    // The app quits: put back what the app changed.
    virtual void applicationWillTerminate() {}

Q_SIGNALS:
    // The tray icon's symbol, picture, tool tip or text changed.
    void trayChanged();
};
