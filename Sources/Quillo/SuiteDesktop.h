#pragma once

#include "Scheduler.h"

#include <QObject>

#include <memory>

class LoginItem;
class LoginItemSwitch;
class OlderApps;
class QQmlEngine;
class QuilloAppContext;
class QuilloSuiteApp;
class SuiteTray;

// The suite's windows: the QML engine, the tray icon with its panel, the open-at-login switch,
// and the hint that says where the suite lives.
class SuiteDesktop : public QObject
{
    Q_OBJECT

public:
    explicit SuiteDesktop(QuilloSuiteApp &app, QObject *parent = nullptr);
    ~SuiteDesktop() override;

    SuiteTray &tray() const { return *m_tray; }
    QQmlEngine &engine() const { return *m_engine; }

    // Launching finished: the one-time hint; without a tray the panel opens so the suite can
    // be reached at all. Neither takes the keyboard from the window the user is in.
    void didFinishLaunching();
    // Launched again while running: the panel opens.
    void reopen();

private:
    QuilloSuiteApp &m_app;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<LoginItemSwitch> m_loginSwitch;
    std::unique_ptr<QuilloAppContext> m_context;
    std::unique_ptr<OlderApps> m_older;
    std::unique_ptr<SuiteTray> m_tray;
    ScheduledCall m_hint;
};
