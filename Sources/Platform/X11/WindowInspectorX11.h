#pragma once

#include "WindowInspector.h"

#include <QObject>

#include <map>
#include <memory>

class AtSpiPages;
class QSocketNotifier;
typedef struct _XDisplay Display;

// Windows of an X11 display, over a connection of its own: the active window as the window
// manager names it (_NET_ACTIVE_WINDOW, else the input focus), its owner (_NET_WM_PID) and its
// title (_NET_WM_NAME, else WM_NAME). A change of _NET_ACTIVE_WINDOW on the root window is a change
// of the active window; without a window manager none is seen. Page addresses come from AT-SPI.
class WindowInspectorX11 final : public QObject, public WindowInspector
{
    Q_OBJECT

public:
    explicit WindowInspectorX11(QObject *parent = nullptr);
    ~WindowInspectorX11() override;

    std::optional<QString> windowTitle(qint32 pid) override;
    std::optional<QUrl> pageUrl(qint32 pid, const QDeadlineTimer &deadline) override;
    std::unique_ptr<ActiveWindowWatch> watchActiveWindow(std::function<void()> onChange) override;
    QString unavailableReason() const override { return m_reason; }

private:
    class Watch;
    unsigned long activeWindow() const;
    std::optional<QString> textProperty(unsigned long window, unsigned long property) const;
    void readEvents();

    QString m_reason;
    Display *m_display = nullptr;
    unsigned long m_activeWindowAtom = 0;
    unsigned long m_pidAtom = 0;
    unsigned long m_nameAtom = 0;
    unsigned long m_utf8Atom = 0;
    std::unique_ptr<AtSpiPages> m_pages;
    QSocketNotifier *m_notifier = nullptr;
    std::map<quint64, std::function<void()>> m_watchers;
    quint64 m_nextWatch = 1;
};
