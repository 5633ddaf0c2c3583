#pragma once

#include "TrayPanel.h"

#include <QObject>
#include <QString>

#include <memory>

class AppDesktop;
class KeyboardNavigation;
class OlderApps;
class QQmlEngine;
class QuilloSuiteApp;

// The suite's windows: the kit's tray-app windows (the QML engine, the tray icon and the panel
// under it, the open-at-login switch, the first-start hint) showing the suite's panel, with the
// suite's own icon (the glyph, its dot, or a sound tool's picture or text) and the bridge that
// gives the panel's keys to the suite.
class SuiteDesktop : public QObject
{
    Q_OBJECT

public:
    explicit SuiteDesktop(QuilloSuiteApp &app, QObject *parent = nullptr);
    ~SuiteDesktop() override;

    TrayPanel &tray() const;
    QQmlEngine &engine() const;

    // What the icon shows, as a key that changes exactly when the picture does.
    QString iconKey() const;

    // Launching finished: the one-time hint; without a tray the panel opens so the suite can
    // be reached at all.
    void didFinishLaunching();
    // Launched again while running: the panel opens.
    void reopen();

private:
    void updateIcon();

    QuilloSuiteApp &m_app;
    std::unique_ptr<OlderApps> m_older;
    std::unique_ptr<AppDesktop> m_desktop;
    std::unique_ptr<KeyboardNavigation> m_keys;
    QString m_shownKey;
};
