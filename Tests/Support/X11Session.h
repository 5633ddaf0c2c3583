#pragma once

#include "EventWait.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include <xcb/xcb.h>

// Helpers for tests on the X server of `make test`: waiting while Qt's events are served (another
// program may be asking us for the clipboard meanwhile), running xclip, and windows of the test's
// own that stand in for other apps, with the test playing the window manager that names the
// active one. Programs that use them link xcb.
namespace X11Session {

// Serves Qt's events until `done` holds or the time is up.
inline bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    return EventWait::until(done, ms);
}

// Runs a program to its end while our events are served; its standard output.
inline QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    waitFor([&] { return process.state() == QProcess::NotRunning; }, 10000);
    return process.readAllStandardOutput();
}

// Serves our events for `ms`, as time goes by between a user's keys.
inline void idle(int ms)
{
    waitFor([] { return false; }, ms);
}

// Types keys with xdotool ("ctrl+v") into the window that holds the keyboard focus.
inline void press(const QString &keys)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

// A tray for the stand-alone apps to dock into: trayer along the top right, 24 pixels high.
inline void startTray(QProcess &tray)
{
    tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                          QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                                          QStringLiteral("--height"), QStringLiteral("24")});
}

// Where the icon of the program with this WM_CLASS docked: a small window of its own, in screen
// coordinates; nothing before it shows.
inline std::optional<QRect> trayIcon(const QString &instance, const QString &className)
{
    const QString tree = QString::fromLocal8Bit(run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
    const QRegularExpression docked(QStringLiteral("\\(\"%1\" \"%2\"\\)\\s+(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)")
                                        .arg(QRegularExpression::escape(instance), QRegularExpression::escape(className)));
    for (const auto &m : docked.globalMatch(tree)) {
        if (m.captured(1).toInt() <= 64)
            return QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    }
    return std::nullopt;
}

// Whether a window of exactly this name is mapped.
inline bool windowShown(const QString &name)
{
    return !run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                           QLatin1Char('^') + name + QLatin1Char('$')})
                .trimmed()
                .isEmpty();
}

// The name of the window that holds the keyboard focus; keys typed with xdotool go there.
inline QString focusedWindowName()
{
    return QString::fromLocal8Bit(
        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}).trimmed());
}

// What another program reads from the clipboard, in one target.
inline QByteArray paste(const QString &target = QStringLiteral("UTF8_STRING"))
{
    return run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                                         QStringLiteral("-t"), target});
}

inline QStringList pastedTargets()
{
    return QString::fromUtf8(paste(QStringLiteral("TARGETS"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    auto *reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// The window that owns the clipboard now; 0 when none does or there is no X server.
inline xcb_window_t clipboardOwner()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    xcb_window_t owner = 0;
    if (!xcb_connection_has_error(connection)) {
        auto *reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom(connection, "CLIPBOARD")), nullptr);
        owner = reply ? reply->owner : 0;
        std::free(reply);
    }
    xcb_disconnect(connection);
    return owner;
}

// xclip takes the clipboard with one type and keeps serving it from the background. Its first
// process may end before the background one has taken the clipboard, so this returns only once
// the clipboard has a new owner.
inline void xclipCopy(const QByteArray &data, const QString &type = QStringLiteral("UTF8_STRING"))
{
    const xcb_window_t before = clipboardOwner();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                            type, QStringLiteral("-i")});
    process.write(data);
    process.closeWriteChannel();
    waitFor([&] { return process.state() == QProcess::NotRunning; }, 10000);
    waitFor([&] { return clipboardOwner() != before; }, 10000);
}

// Whether a tray has taken the desktop's tray selection: without one the apps show their panels.
inline bool trayReady()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    bool ready = false;
    if (!xcb_connection_has_error(connection)) {
        auto *reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom(connection, "_NET_SYSTEM_TRAY_S0")), nullptr);
        ready = reply && reply->owner != 0;
        std::free(reply);
    }
    xcb_disconnect(connection);
    return ready;
}

// Returns once the server has answered a request sent after everything before it.
inline void sync(xcb_connection_t *connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// A new window of ours on the root window of `connection`'s first screen, not yet mapped.
inline xcb_window_t createWindow(xcb_connection_t *connection, int16_t x, int16_t y, uint16_t width, uint16_t height)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, x, y, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

// A window of another app that holds the keyboard: the test's own, mapped and focused (there is
// no window manager on the test's X server, so the focus moves only when a program moves it).
class FocusedWindow
{
public:
    FocusedWindow()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_window = createWindow(m_connection, 500, 500, 200, 100);
        xcb_map_window(m_connection, m_window);
        X11Session::sync(m_connection);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
    }
    ~FocusedWindow()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    bool hasFocus() const
    {
        xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const bool focused = reply && reply->focus == m_window;
        std::free(reply);
        return focused;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
};

class Windows
{
public:
    Windows()
    {
        int screen = 0;
        m_connection = xcb_connect(nullptr, &screen);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~Windows()
    {
        for (xcb_window_t window : m_windows)
            xcb_destroy_window(m_connection, window);
        activate(0);
        xcb_disconnect(m_connection);
    }
    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;

    // A window of an app as a window manager would see it: its WM_CLASS and process number.
    xcb_window_t window(const QByteArray &instance, const QByteArray &className, quint32 pid)
    {
        const xcb_window_t window = createWindow(m_connection, 0, 0, 10, 10);
        set(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, instance + '\0' + className + '\0');
        set(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, QByteArray(reinterpret_cast<const char *>(&pid), 4));
        m_windows << window;
        return window;
    }
    void setUtf8(xcb_window_t window, const char *name, const QByteArray &value)
    {
        set(window, atom(name), atom("UTF8_STRING"), 8, value);
    }
    // Names the window the active one on the root window (0: none).
    void activate(xcb_window_t window)
    {
        set(m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, QByteArray(reinterpret_cast<const char *>(&window), 4));
    }
    // What a window manager does when the user turns to a window: names it the active one and
    // gives it the keyboard.
    void focus(xcb_window_t window)
    {
        activate(window);
        run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
    }

private:
    xcb_atom_t atom(const char *name) { return X11Session::atom(m_connection, name); }
    void set(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format, const QByteArray &value)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, property, type, format,
                            uint32_t(value.size() / (format / 8)), value.constData());
        sync(m_connection);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    QList<xcb_window_t> m_windows;
};

} // namespace X11Session
