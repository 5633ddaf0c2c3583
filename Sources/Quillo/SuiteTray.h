#pragma once

#include "Palette.h"
#include "TrayIconColors.h"
#include "TrayPanel.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class KeyboardNavigation;
class OlderApps;
class QQmlEngine;
class QQuickView;
class QSystemTrayIcon;
class QuilloAppContext;
class Suite;

// The suite's place on the desktop: the tray icon (the glyph, its dot, or a sound tool's picture
// or text) and the panel window that opens under it.
class SuiteTray : public QObject
{
    Q_OBJECT

public:
    SuiteTray(Suite &suite, QuilloAppContext &app, OlderApps &older, QQmlEngine &engine, QObject *parent = nullptr);
    ~SuiteTray() override;

    // Whether the desktop shows tray icons at all.
    bool hasTray() const;
    void showPanel(TrayPanel::Focus focus = TrayPanel::Focus::Take);
    void hidePanel();
    void togglePanel();
    QQuickView *panel() const { return m_panel.get(); }

    // What the icon shows, as a key that changes exactly when the picture does.
    QString iconKey() const;

private:
    void updateIcon();
    void placePanel();

    Suite &m_suite;
    Palette m_palette; // without colours from the tray, the glyph's follows the desktop's scheme
    TrayIconColors m_colors;
    std::unique_ptr<QQuickView> m_panel;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<KeyboardNavigation> m_keys;
    QString m_shownKey;
};
