#pragma once

#include "Palette.h"
#include "QuilloApp.h"
#include "Scheduler.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class LoginItem;
class LoginItemSwitch;
class Platform;
class QQmlEngine;
class QuilloAppContext;
class SettingsStore;
class TrayIconColors;
class TrayPanel;

// A stand-alone tool's windows: the QML engine, the tray icon with the tool's panel, the
// open-at-login switch, and the hint that says where the app lives. The panel window's root
// component gets `properties` and the app's context as "quilloApp".
class AppDesktop : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        QuilloApp app;           // the record the windows show (name, symbol of the tray icon)
        QString domain;          // the app's settings domain, also its login entry's name
        QString iconDescription; // how the hint names the tray icon ("text lines icon")
        QUrl panel;              // the panel window's root component
        QVariantMap properties;  // what the panel window is made with
    };

    AppDesktop(Setup setup, Platform &platform, SettingsStore &standardStore, QObject *parent = nullptr);
    ~AppDesktop() override;

    TrayPanel &tray() const { return *m_tray; }
    QQmlEngine &engine() const { return *m_engine; }

    // The tray icon: the only place the picture is drawn, for the suite and every tool. A mask
    // (only its alpha counts) is drawn in the tray's colours, and again whenever they change.
    // Shows `symbol`; the app's own symbol and name where empty. A `text` (a share, a count) is
    // drawn after the picture, a little smaller than it.
    void setTrayIcon(const QString &symbol = {}, const QString &toolTip = {}, const QString &text = {});
    void setTrayMask(const QImage &mask, const QString &toolTip, const QString &text = {});
    // A picture of its own (a sound tool's), shown as it is.
    void setTrayPicture(const QImage &picture, const QString &toolTip);

    // Launching finished: the hint, once in the app's life; without a tray the panel opens, so
    // the app can be reached at all. Neither takes the keyboard from the window the user is in.
    void didFinishLaunching();
    // Launched again while running: the hint again, and no window.
    void reopen();

private:
    void updateIcon();

    const Setup m_setup;
    Platform &m_platform;
    SettingsStore &m_standardStore;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<LoginItemSwitch> m_loginSwitch;
    std::unique_ptr<QuilloAppContext> m_context;
    std::unique_ptr<TrayPanel> m_tray;
    std::unique_ptr<TrayIconColors> m_colors;
    ScheduledCall m_hint;
    Palette m_palette; // without colours from the tray, the icon's follow the desktop's scheme
    QString m_traySymbol;
    QString m_trayText;
    QImage m_trayMask;
    QImage m_trayPicture;
    QString m_trayToolTip;
};
