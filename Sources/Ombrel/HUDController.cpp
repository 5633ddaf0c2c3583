/*
 * Shows a short notice in one QML window and schedules its dismissal. Both public show calls meet
 * in present(), which makes the window if needed, fills in its properties, places it and restarts
 * the hide timer. Without a window the notice is silently dropped.
 */
#include "HUDController.h"

#include "HUDView.h"
#include "KitViews.h"
#include "Palette.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

HUDController::HUDController(Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_reduceMotion(Palette::desktopReducesMotion())
{
}

HUDController::~HUDController()
{
    // The pending hide is cancelled first, and the window is deleted here so that it goes before
    // the engine that created it.
    m_hide.cancel();
    delete m_window.data();
}

void HUDController::show(qint64 count, const QStringList &labels)
{
    present(HUDView::title(count), HUDView::kinds(labels));
}

void HUDController::showUnchecked()
{
    present(HUDView::uncheckedTitle(), HUDView::uncheckedDetail());
}

QRect HUDController::targetFrame(const QSize &size, const std::optional<QRect> &visibleArea)
{
    const QRect area = visibleArea.value_or(QRect(0, 0, 1440, 900));
    // With the fallback area, a 300 × 60 display lands at x = (1440 - 300) / 2 = 570 and y = 14.
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + topMargin, size.width(), size.height());
}

std::optional<QRect> HUDController::visibleAreaUnderPointer()
{
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen->availableGeometry();
    if (QScreen *primary = QGuiApplication::primaryScreen())
        return primary->availableGeometry();
    return std::nullopt;
}

bool HUDController::makeWindow()
{
    if (m_window)
        return true;
    // Without a graphical application (a test on the bare core) there is nothing to draw on.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // The engine is kept even when the window could not be made, so the next show only retries the
    // component.
    if (!m_engine) {
        m_engine = std::make_unique<QQmlEngine>();
        KitViews::prepare(*m_engine);
    }
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Ombrel/qml/HUDWindow.qml")));
    m_window = qobject_cast<QQuickWindow *>(component.create());
    return m_window != nullptr;
}

void HUDController::present(const QString &title, const QString &detail)
{
    if (!makeWindow())
        return;
    m_window->setProperty("title", title);
    m_window->setProperty("detail", detail);
    m_window->setProperty("reduceMotion", m_reduceMotion);
    // The window is taller than the display by the slide, so the display can come down into place.
    const QRect frame = targetFrame(QSize(m_window->width(), m_window->height() - slide), visibleAreaUnderPointer());
    // For a window 66 high the display is 60 high, and the window starts at 14 - 6 = 8 from the
    // top of the area.
    m_window->setPosition(frame.x(), frame.y() - slide);
    // An earlier hide still waiting would otherwise dismiss the refreshed notice too soon.
    m_hide.cancel();
    QMetaObject::invokeMethod(m_window, "present");
    // The guarded pointer turns null if the window is deleted before the timer fires.
    QPointer<QQuickWindow> window = m_window;
    m_hide = m_scheduler.after(duration, [window] {
        if (window)
            QMetaObject::invokeMethod(window, "dismiss");
    });
}
