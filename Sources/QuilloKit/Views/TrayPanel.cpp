#include "TrayPanel.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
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
    // A page that grows or shrinks while the panel is open keeps it in its place: under the icon,
    // or ending just above it.
    connect(m_panel.get(), &QWindow::heightChanged, this, [this] {
        if (m_panel->isVisible())
            placePanel();
    });
    connect(m_panel.get(), &QWindow::activeChanged, this, [this] {
        if (!m_panel->isActive() && m_panel->isVisible())
            hidePanel();
    });

    m_tray = std::make_unique<QSystemTrayIcon>();
    m_tray->setToolTip(title);
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            togglePanel();
    });
}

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

namespace {
constexpr int iconGap = 4;     // between the icon and the panel
constexpr int screenMargin = 8; // between the panel and the screen's edge

bool hasPosition(const QRect &icon)
{
    return icon.isValid() && !icon.isEmpty();
}
}

int TrayPanel::roomFor(const QRect &area, const QRect &icon)
{
    if (!hasPosition(icon))
        return std::max(0, area.height() - 2 * screenMargin);
    const bool below = icon.center().y() < area.center().y();
    const int room = below ? area.bottom() + 1 - (icon.bottom() + 1 + iconGap) - screenMargin
                           : icon.top() - iconGap - area.top() - screenMargin;
    return std::max(0, room);
}

QPoint TrayPanel::positionFor(const QRect &area, const QRect &icon, const QSize &size)
{
    if (!hasPosition(icon))
        return QPoint(area.center().x() - size.width() / 2, area.top() + screenMargin);
    const int x = std::clamp(icon.center().x() - size.width() / 2, area.left(),
                             std::max(area.left(), area.right() + 1 - size.width()));
    const bool below = icon.center().y() < area.center().y();
    return QPoint(x, below ? icon.bottom() + 1 + iconGap : icon.top() - iconGap - size.height());
}

void TrayPanel::place(QQuickView &panel, const QRect &icon)
{
    QScreen *screen = hasPosition(icon) ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The root follows its room at once, and the window follows the root.
    if (QQuickItem *root = panel.rootObject(); root && root->property("maximumHeight").isValid())
        root->setProperty("maximumHeight", roomFor(area, icon));
    panel.setPosition(positionFor(area, icon, panel.size()));
}

void TrayPanel::placePanel()
{
    place(*m_panel, m_tray->geometry());
}

void TrayPanel::show(QQuickView &panel, Focus focus)
{
    // Read by Qt's X11 window when it maps: it then asks the window manager not to focus it.
    panel.setProperty("_q_showWithoutActivating", focus == Focus::Leave);
    panel.show();
    panel.raise();
    if (focus == Focus::Take)
        panel.requestActivate();
}

void TrayPanel::showPanel(Focus focus)
{
    placePanel();
    show(*m_panel, focus);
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
