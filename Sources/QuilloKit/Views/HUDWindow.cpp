/*
 * Shows a short message in a window of its own and takes it through its phases. show() makes the
 * window if it can, hands it the new words, places it and then sets the timers; setPhase() records
 * each step and passes it on to the QML side. The phases run even where no window could be made,
 * so listeners to phaseChanged() see the same sequence.
 */
#include "HUDWindow.h"

#include "KitViews.h"
#include "Palette.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

HUDWindow::HUDWindow(Scheduler &scheduler, QUrl view, Style style, QObject *parent)
    : HUDWindow(scheduler, std::move(view), style, Palette::desktopReducesMotion(), parent)
{
}

HUDWindow::HUDWindow(Scheduler &scheduler, QUrl view, Style style, bool reduceMotion, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_view(std::move(view)), m_style(style), m_reduceMotion(reduceMotion)
{
}

// The timers' callbacks hold `this`, so they are cancelled first. The window is deleted here,
// before the members go, because the engine that made it must outlive it.
HUDWindow::~HUDWindow()
{
    m_settle.cancel();
    m_hold.cancel();
    m_gone.cancel();
    delete m_window.data();
}

QQuickWindow *HUDWindow::window() const
{
    return m_window;
}

// A display of 300 × 60 with margin 20 in the 1440 × 900 area goes to x 570, and to y 20 at the
// top or 820 at the bottom.
QRect HUDWindow::targetFrame(const QSize &size, const std::optional<QRect> &visibleArea, const Style &style)
{
    const QRect area = visibleArea.value_or(QRect(0, 0, 1440, 900));
    const int x = area.x() + (area.width() - size.width()) / 2;
    const int y = style.edge == Edge::Top ? area.y() + style.margin : area.y() + area.height() - style.margin - size.height();
    return QRect(x, y, size.width(), size.height());
}

std::optional<QRect> HUDWindow::visibleArea(const QPoint &point, const QList<Screen> &screens)
{
    for (const Screen &screen : screens)
        if (screen.frame.contains(point))
            return screen.available;
    if (!screens.isEmpty())
        return screens.first().available;
    return std::nullopt;
}

std::optional<QRect> HUDWindow::visibleAreaUnderPointer()
{
    QList<Screen> screens;
    // The primary screen first: it stands in when the pointer is on none.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screens.append({primary->geometry(), primary->availableGeometry()});
    // The primary screen is listed a second time here; visibleArea() takes the first match, so the
    // repeat changes nothing.
    for (QScreen *screen : QGuiApplication::screens())
        screens.append({screen->geometry(), screen->availableGeometry()});
    return visibleArea(QCursor::pos(), screens);
}

bool HUDWindow::makeWindow()
{
    if (m_window)
        return true;
    // Without a graphical application (a test on the bare engine) there is nothing to draw on.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    if (!m_engine) {
        m_engine = std::make_unique<QQmlEngine>();
        KitViews::prepare(*m_engine);
    }
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/QuilloKit/qml/HUDFrame.qml")));
    const bool moves = !m_reduceMotion;
    // The view gets its fade times in whole milliseconds: 0.2 seconds becomes 200.
    m_window = qobject_cast<QQuickWindow *>(component.createWithInitialProperties({
        {QStringLiteral("view"), m_view},
        {QStringLiteral("slide"), m_style.slide},
        {QStringLiteral("slidesUp"), m_style.edge == Edge::Bottom},
        {QStringLiteral("moves"), moves},
        {QStringLiteral("fadeInTime"), qRound(m_style.fadeIn * 1000)},
        {QStringLiteral("fadeOutTime"), qRound(m_style.fadeOut * 1000)},
    }));
    if (!m_window && !component.errors().isEmpty())
        qWarning("%s", qPrintable(component.errors().first().toString()));
    return m_window != nullptr;
}

// The QML side receives the phase as its number in the enum, from 0 for Hidden to 3 for FadingOut,
// so reordering Phase changes what it sees. The signal is sent even when the phase stays the same.
void HUDWindow::setPhase(Phase phase)
{
    m_phase = phase;
    if (m_window)
        m_window->setProperty("phase", int(phase));
    Q_EMIT phaseChanged();
}

void HUDWindow::show(const QVariantMap &properties)
{
    if (makeWindow()) {
        QMetaObject::invokeMethod(m_window, "apply", Q_ARG(QVariant, QVariant(properties)));
        // The window is taller than the display by the slide, so the display can move into place.
        const QSize size(m_window->width(), m_window->height() - m_style.slide);
        const QRect frame = targetFrame(size, visibleAreaUnderPointer(), m_style);
        // At the top the spare strip for the slide lies above the display's place; at the bottom
        // it hangs below.
        m_window->setPosition(frame.x(), m_style.edge == Edge::Top ? frame.y() - m_style.slide : frame.y());
    }
    // Timers left from the previous show would take the new words away too early.
    m_hold.cancel();
    m_gone.cancel();
    if (m_reduceMotion && !m_style.fadesWithReducedMotion) {
        setPhase(Phase::Shown);
        m_hold = m_scheduler.after(m_style.hold, [this] { setPhase(Phase::Hidden); });
        return;
    }
    // A display that is up stays up with the new words; one that is going, or gone, comes back.
    if (m_phase != Phase::Shown && m_phase != Phase::FadingIn) {
        setPhase(Phase::FadingIn);
        m_settle = m_scheduler.after(m_style.fadeIn, [this] {
            // With a hold shorter than the fade-in the display may already be fading out; it must
            // not jump back to Shown.
            if (m_phase == Phase::FadingIn)
                setPhase(Phase::Shown);
        });
    }
    // The hold counts from the show, fade-in included: with the default times the fade-out starts
    // at 2.5 seconds and ends at 2.68.
    m_hold = m_scheduler.after(m_style.hold, [this] {
        setPhase(Phase::FadingOut);
        // A show during the fade-out has brought it back, and cancelled this.
        m_gone = m_scheduler.after(m_style.fadeOut, [this] { setPhase(Phase::Hidden); });
    });
}
