/*
 * Ties a frameless panel window to a tray icon: a click on the icon toggles the panel, and losing
 * the focus hides it. The position is worked out anew on each showing, as the icon, the screen or
 * the panel's size may have changed. The icon itself appears with the first setIcon().
 */
#include "TrayPanel.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QSystemTrayIcon>

TrayPanel::TrayPanel(QQmlEngine &engine, const QString &title, const QUrl &source, const QVariantMap &properties,
                     QObject *parent)
    : QObject(parent)
{
    m_panel = std::make_unique<QQuickView>(&engine, nullptr);
    m_panel->setFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    m_panel->setTitle(title);
    m_panel->setColor(Qt::transparent);
    m_panel->setResizeMode(QQuickView::SizeViewToRootObject);
    m_panel->setInitialProperties(properties);
    m_panel->setSource(source);
    connect(m_panel.get(), &QWindow::activeChanged, this, [this] {
        // Hiding the panel also makes it inactive; the visibility test keeps that from hiding it a
        // second time.
        if (!m_panel->isActive() && m_panel->isVisible())
            hidePanel();
    });

    m_tray = std::make_unique<QSystemTrayIcon>();
    m_tray->setToolTip(title);
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as a middle click or the context menu, are ignored.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            togglePanel();
    });
}

// Defined here because the header only declares the classes the unique_ptrs delete.
TrayPanel::~TrayPanel() = default;

void TrayPanel::setIcon(const QImage &picture, const QString &toolTip)
{
    m_tray->setIcon(QIcon(QPixmap::fromImage(picture)));
    m_tray->setToolTip(toolTip);
    m_tray->show();
}

bool TrayPanel::hasTray() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayPanel::placePanel()
{
    const QRect icon = m_tray->geometry();
    QScreen *screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int width = m_panel->width();
    // Without a usable icon position the panel goes to the top centre, 8 pixels below the edge.
    if (!icon.isValid() || icon.isEmpty()) {
        m_panel->setPosition(area.center().x() - width / 2, area.top() + 8);
        return;
    }
    // Centred on the icon but kept on the screen: with a panel 400 wide, an area from 0 to 1919
    // and an icon centred at 1900, 1700 becomes 1519. The max() keeps the upper bound from
    // dropping below the lower one, which std::clamp does not allow, when the panel is wider than
    // the area.
    const int x = std::clamp(icon.center().x() - width / 2, area.left(), std::max(area.left(), area.right() - width));
    // An icon in the upper half gets the panel 4 pixels below it, otherwise the panel ends above
    // it.
    const bool below = icon.center().y() < area.center().y();
    m_panel->setPosition(x, below ? icon.bottom() + 4 : icon.top() - m_panel->height() - 4);
}

void TrayPanel::showPanel()
{
    placePanel();
    m_panel->show();
    m_panel->raise();
    m_panel->requestActivate();
}

void TrayPanel::hidePanel()
{
    m_panel->hide();
}

void TrayPanel::togglePanel()
{
    if (m_panel->isVisible())
        hidePanel();
    else
        showPanel();
}
