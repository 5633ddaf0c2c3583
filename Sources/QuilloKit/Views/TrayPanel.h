#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class QImage;
class QQmlComponent;
class QQmlEngine;
class QRect;
class QQuickView;
class QSystemTrayIcon;

// A stand-alone tool's place on the desktop: its icon in the system tray, and the panel window
// that drops from it, placed under the icon (above it when the tray is at the bottom of the
// screen), or centred at the top of the screen when the tray gives no position. Like a menu, the
// panel closes when the user turns to another window. The panel is never taller than the room
// the screen leaves it: a panel window's root component with a `maximumHeight` property is told
// that room each time the panel opens, and scrolls what does not fit.
//
// The panel's page is made in the background, a few milliseconds at a time, so that the icon
// shows and the desktop stays answering while the engine loads; asked to open before then, the
// panel opens as soon as its page is made.
class TrayPanel : public QObject
{
    Q_OBJECT

public:
    // `source` is the panel window's root component, made with `properties` after the constructor
    // returns; loaded() says when.
    TrayPanel(QQmlEngine &engine, const QString &title, const QUrl &source, const QVariantMap &properties,
              QObject *parent = nullptr);
    ~TrayPanel() override;

    void setIcon(const QImage &picture, const QString &toolTip);
    // Whether the desktop shows tray icons at all.
    bool hasTray() const;
    // `focus` Leave: the panel shows without taking the keyboard from the window the user is in
    // (opened by the app itself at start, not by the user).
    enum class Focus { Take, Leave };
    void showPanel(Focus focus = Focus::Take);
    void hidePanel();
    void togglePanel();
    QQuickView *panel() const { return m_panel.get(); }
    // Whether the page has been made (or failed to be); until then the panel has no root object.
    bool isLoaded() const { return m_loaded; }

    // The most height a panel opened for the tray icon at `icon` may take on a screen whose free
    // area is `area`: from under the icon (or above it) to the area's edge, less a margin; the
    // whole free height, less margins, without an icon position.
    static int roomFor(const QRect &area, const QRect &icon);
    // Where a panel `size` big goes for the icon at `icon` on `area`.
    static QPoint positionFor(const QRect &area, const QRect &icon, const QSize &size);
    // Opens-time placement of any panel window: its room, then its place, on the icon's screen.
    static void place(QQuickView &panel, const QRect &icon);
    // Shows a placed panel window, on top, with or without the keyboard.
    static void show(QQuickView &panel, Focus focus);

Q_SIGNALS:
    void loaded();

private:
    class Incubator;
    void create(const QVariantMap &properties);
    void finish();
    void placePanel();

    std::unique_ptr<QQuickView> m_panel;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QQmlComponent *m_component = nullptr; // owned by the panel window once its page is made
    std::unique_ptr<Incubator> m_incubator;
    bool m_loaded = false;
    std::optional<Focus> m_openWhenLoaded;
};
