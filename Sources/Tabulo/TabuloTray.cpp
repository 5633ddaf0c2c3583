/*
 * Owns a tray icon and a frameless panel window, and ties the two together. A click on the icon
 * toggles the panel, which is placed anew beside the icon each time it is shown and hides itself
 * when it loses focus. The cleaner, context and engine are borrowed and must outlive this object.
 */
#include "TabuloTray.h"

#include "DesktopCleaner.h"
#include "Palette.h"
#include "QuilloAppContext.h"
#include "Symbols.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {
constexpr int panelWidth = 340;
constexpr int iconPixels = 32;
}

TabuloTray::TabuloTray(DesktopCleaner &cleaner, QuilloAppContext &app, QQmlEngine &engine, QObject *parent)
    : QObject(parent)
{
    m_panel = std::make_unique<QQuickView>(&engine, nullptr);
    m_panel->setFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    m_panel->setTitle(QuilloApp::tabulo().name);
    // The window takes its size from the QML root, and placePanel reads the resulting height.
    m_panel->setResizeMode(QQuickView::SizeViewToRootObject);
    // Initial properties apply when the root object is created, so they must be set before
    // setSource loads it.
    m_panel->setInitialProperties({{QStringLiteral("cleaner"), QVariant::fromValue(&cleaner)},
                                   {QStringLiteral("quilloApp"), QVariant::fromValue(&app)}});
    m_panel->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tabulo/qml/TabuloPanelWindow.qml")));
    // Like a menu, the panel closes when the user turns to another window.
    connect(m_panel.get(), &QWindow::activeChanged, this, [this] {
        // Hiding the panel also deactivates it; the visibility test keeps that change from calling
        // hidePanel again.
        if (!m_panel->isActive() && m_panel->isVisible())
            hidePanel();
    });

    // The tray shows the plain tray-and-arrow symbol, not the filled one the suite shows for the tool.
    const QColor color = Palette::desktopPrefersDark() ? QColor(Qt::white) : QColor(Qt::black);
    m_tray = std::make_unique<QSystemTrayIcon>(
        QIcon(QPixmap::fromImage(Symbols::render(QStringLiteral("tray.and.arrow.down"), QSize(iconPixels, iconPixels), color))));
    m_tray->setToolTip(QuilloApp::tabulo().name);
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as a middle click or a context menu request, are ignored.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            togglePanel();
    });
    m_tray->show();
}

TabuloTray::~TabuloTray() = default;

bool TabuloTray::hasTray() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TabuloTray::placePanel()
{
    const QRect icon = m_tray->geometry();
    QScreen *screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : QGuiApplication::primaryScreen();
    // An icon centre that lies on no screen leaves the panel at its last position.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Without usable icon geometry the panel is centred at the top of the primary screen: for an
    // area 1920 wide starting at 0, x is 959 - 170 = 789.
    if (!icon.isValid() || icon.isEmpty()) {
        m_panel->setPosition(area.center().x() - panelWidth / 2, area.top() + 8);
        return;
    }
    // Centres the panel under the icon but keeps it within the screen. With an area from 0 to 1919
    // and an icon centred at 1900, 1730 is cut to 1919 - 340 = 1579. The inner max keeps the upper
    // bound from falling below the lower one on a narrow screen, which std::clamp requires.
    const int x = std::clamp(icon.center().x() - panelWidth / 2, area.left(), std::max(area.left(), area.right() - panelWidth));
    // Under the icon, or above it when the tray is at the bottom of the screen.
    const bool below = icon.center().y() < area.center().y();
    m_panel->setPosition(x, below ? icon.bottom() + 4 : icon.top() - m_panel->height() - 4);
}

void TabuloTray::showPanel()
{
    placePanel();
    m_panel->show();
    m_panel->raise();
    m_panel->requestActivate();
}

void TabuloTray::hidePanel()
{
    m_panel->hide();
}

void TabuloTray::togglePanel()
{
    if (m_panel->isVisible())
        hidePanel();
    else
        showPanel();
}
