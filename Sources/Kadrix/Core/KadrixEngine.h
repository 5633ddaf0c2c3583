#pragma once

#include "FrontAppTracker.h"
#include "HotKeys.h"
#include "KeeperLink.h"
#include "Paster.h"
#include "ScreenshotStore.h"

#include <QObject>

class Platform;
class Clock;
class SettingsStore;
class Workspace;

// What the tool and the stand-alone app share: the screenshot store, the paster and the hot keys,
// on one settings store, wired so that a shortcut pastes the screenshot at its place. The store
// watches the screenshot folders from its making; start() opens the watch, takes the shortcuts and
// starts the clipboard keeper (`keeperProgram`, by default the one beside the running program).
class KadrixEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ScreenshotStore *store READ store CONSTANT FINAL)
    Q_PROPERTY(Paster *paster READ paster CONSTANT FINAL)
    Q_PROPERTY(HotKeys *hotKeys READ hotKeys CONSTANT FINAL)
    Q_PROPERTY(QString noAccessText READ noAccessText NOTIFY changed FINAL)

public:
    KadrixEngine(Platform &platform, SettingsStore &settings, double restoreDelay = Paster::defaultRestoreDelay,
                 const QString &keeperProgram = {}, QObject *parent = nullptr);
    ~KadrixEngine() override;

    ScreenshotStore *store() { return &m_store; }
    Paster *paster() { return &m_paster; }
    HotKeys *hotKeys() { return &m_hotKeys; }
    const ScreenshotStore &store() const { return m_store; }
    const Paster &paster() const { return m_paster; }
    const HotKeys &hotKeys() const { return m_hotKeys; }

    // Watches the folders, takes the shortcuts and starts the keeper.
    void start();
    // Gives the shortcuts back, closes the watch, puts a waiting clipboard back and ends the keeper.
    void stop();
    // The shortcut's work: the screenshot at the position (0 is the newest), where it is now,
    // pasted; nothing at all when there is none.
    void pasteAt(int position);

    // A click on a screenshot in the panel: copied where it is now; nothing when it is gone.
    Q_INVOKABLE void copyEntry(const QString &id);
    // The no-access page: which folder, and why it cannot be read.
    QString noAccessText() const;
    // Shows the screenshot folder's nearest existing parent in the file manager.
    Q_INVOKABLE void openFolderParent();
    // "2 minutes ago".
    Q_INVOKABLE QString relativeTime(const QDateTime &date) const;

Q_SIGNALS:
    void changed();

private:
    Workspace &m_workspace;
    const Clock &m_clock;
    HotKeys m_hotKeys;
    ScreenshotStore m_store;
    const bool m_hasClipboard;
    KeeperLink m_keeper; // before the paster, which hands it the user's copy until its end
    FrontAppTracker m_front; // the app a paste goes to: never our own window
    Paster m_paster;
};
