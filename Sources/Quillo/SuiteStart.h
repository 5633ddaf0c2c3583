#pragma once

#include <QObject>

#include <memory>

class Platform;
class QuilloSuiteApp;
class SingleInstance;
class SuiteDesktop;

// The suite's start once this copy is the one to run, in steps that each wait for the events that
// came meanwhile, so that no two add up to one long freeze: the platform's services and the suite's
// tools; the fonts and colours the windows share; the windows with the tray icon (the panel's page
// is then made in the background); the tools the user had on, one by one. Everything goes in the
// reverse order it was made.
class SuiteStart : public QObject
{
    Q_OBJECT

public:
    explicit SuiteStart(SingleInstance &instance, QObject *parent = nullptr);
    ~SuiteStart() override;

    QuilloSuiteApp &app() const { return *m_app; }
    // Null until windowsMade().
    SuiteDesktop *desktop() const { return m_desktop.get(); }

Q_SIGNALS:
    // The windows are made and the tray icon is set; the tools start next.
    void windowsMade();

private:
    void makeWindows();

    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<QuilloSuiteApp> m_app;
    std::unique_ptr<SuiteDesktop> m_desktop;
};
