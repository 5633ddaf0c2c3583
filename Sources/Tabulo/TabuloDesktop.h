#pragma once

#include "Scheduler.h"

#include <QObject>

#include <memory>

class LoginItem;
class LoginItemSwitch;
class QQmlEngine;
class QuilloAppContext;
class TabuloApp;
class TabuloTray;

// The stand-alone app's windows: the QML engine, the tray icon with the panel, the open-at-login
// switch, and the hint that says where the app lives.
class TabuloDesktop : public QObject
{
    Q_OBJECT

public:
    explicit TabuloDesktop(TabuloApp &app, QObject *parent = nullptr);
    ~TabuloDesktop() override;

    TabuloTray &tray() const { return *m_tray; }

    // Launching finished: the hint, once in the app's life; without a tray the panel opens, so
    // the app can be reached at all.
    void didFinishLaunching();
    // Launched again while running: the hint again, and no window.
    void reopen();

    static const QString iconDescription;

private:
    TabuloApp &m_app;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<LoginItemSwitch> m_loginSwitch;
    std::unique_ptr<QuilloAppContext> m_context;
    std::unique_ptr<TabuloTray> m_tray;
    ScheduledCall m_hint;
};
