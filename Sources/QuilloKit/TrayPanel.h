#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QImage;
class QQmlEngine;
class QQuickView;
class QSystemTrayIcon;

// A stand-alone tool's place on the desktop: its icon in the system tray, and the panel window
// that drops from it, placed under the icon (above it when the tray is at the bottom of the
// screen), or centred at the top of the screen when the tray gives no position. Like a menu, the
// panel closes when the user turns to another window.
class TrayPanel : public QObject
{
    Q_OBJECT

public:
    // `source` is the panel window's root component, made with `properties`.
    TrayPanel(QQmlEngine &engine, const QString &title, const QUrl &source, const QVariantMap &properties,
              QObject *parent = nullptr);
    ~TrayPanel() override;

    void setIcon(const QImage &picture, const QString &toolTip);
    // Whether the desktop shows tray icons at all.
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
