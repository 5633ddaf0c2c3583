#pragma once

#include <QObject>

#include <memory>

class DesktopCleaner;
class QQmlEngine;
class QQuickView;
class QSystemTrayIcon;
class QuilloAppContext;

// The stand-alone app's place on the desktop: its own tray icon, and the panel window that opens
// under it with the sorter's panel.
class TabuloTray : public QObject
{
    Q_OBJECT

public:
    TabuloTray(DesktopCleaner &cleaner, QuilloAppContext &app, QQmlEngine &engine, QObject *parent = nullptr);
    ~TabuloTray() override;

    bool hasTray() const;
    void showPanel();
    void hidePanel();
    void togglePanel();
    QQuickView *panel() const { return m_panel.get(); }

private:
    void placePanel();

    std::unique_ptr<QQuickView> m_panel;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};
