#include "TrayPanel.h"

#include <QDebug>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSystemTrayIcon>

// Made by the engine's incubation controller between other events; says when it is done, from the
// event loop, so that loaded() never comes before the constructor has returned.
class TrayPanel::Incubator : public QQmlIncubator
{
public:
    explicit Incubator(TrayPanel &panel) : QQmlIncubator(Asynchronous), m_panel(panel) {}

protected:
    void statusChanged(Status status) override
    {
        if (status == Ready || status == Error)
            QMetaObject::invokeMethod(&m_panel, &TrayPanel::finish, Qt::QueuedConnection);
    }

private:
    TrayPanel &m_panel;
};

TrayPanel::TrayPanel(QQmlEngine &engine, const QString &title, const QUrl &source, const QVariantMap &properties,
                     QObject *parent)
    : QObject(parent)
{
    m_panel = std::make_unique<QQuickView>(&engine, nullptr);
    m_panel->setFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    m_panel->setTitle(title);
    m_panel->setColor(Qt::transparent);
    m_panel->setResizeMode(QQuickView::SizeViewToRootObject);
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

    // The window owns the component, as it would one it loaded itself; its types load on the
    // engine's loader thread.
    m_component = new QQmlComponent(&engine, source, QQmlComponent::Asynchronous, m_panel.get());
    if (m_component->isLoading())
        connect(m_component, &QQmlComponent::statusChanged, this, [this, properties](QQmlComponent::Status status) {
            if (status != QQmlComponent::Loading)
                create(properties);
        });
    else
        create(properties);
}

TrayPanel::~TrayPanel()
{
    // A page half made goes with its incubator, before the window and the engine it lives in.
    if (m_incubator)
        m_incubator->clear();
}

void TrayPanel::create(const QVariantMap &properties)
{
    m_incubator = std::make_unique<Incubator>(*this);
    if (m_component->isError()) {
        QMetaObject::invokeMethod(this, &TrayPanel::finish, Qt::QueuedConnection);
        return;
    }
    m_incubator->setInitialProperties(properties);
    m_component->create(*m_incubator);
}

void TrayPanel::finish()
{
    if (m_loaded)
        return;
    m_loaded = true;
    QObject *root = m_incubator->isReady() ? m_incubator->object() : nullptr;
    for (const QQmlError &error : m_incubator->errors())
        qWarning().noquote() << error.toString();
    // The window prints the component's own errors and takes the page as its root.
    m_panel->setContent(m_component->url(), m_component, root);
    Q_EMIT loaded();
    if (const std::optional<Focus> focus = std::exchange(m_openWhenLoaded, std::nullopt))
        showPanel(*focus);
}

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
    if (!m_loaded) {
        m_openWhenLoaded = focus;
        return;
    }
    placePanel();
    show(*m_panel, focus);
}

void TrayPanel::hidePanel()
{
    m_openWhenLoaded.reset();
    m_panel->hide();
}

void TrayPanel::togglePanel()
{
    if (m_panel->isVisible() || m_openWhenLoaded)
        hidePanel();
    else
        showPanel();
}
