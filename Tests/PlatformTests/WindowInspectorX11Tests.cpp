/*
 * Asks the X11 window inspector about a real window on a real X server. SetUp opens a connection
 * of the test's own and maps a window bearing a title and this process's id; the tests then change
 * the active window or the focus and look at what the inspector reports. XSync after these changes
 * makes sure the server has handled them before the inspector asks.
 */
#include "EventWait.h"
#include "QtPrinters.h"
#include "X11Connection.h"
#include "WindowInspectorX11.h"

#include <QCoreApplication>
#include <QElapsedTimer>

// GoogleTest before Xlib, whose macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>


// Window titles on the X server of `make test`. There is no window manager there, so the test
// sets _NET_ACTIVE_WINDOW itself where one would.
namespace {

class WindowInspectorX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X server of make test";
        display = X11Connection::open(qgetenv("DISPLAY"));
        ASSERT_NE(display, nullptr);
        root = DefaultRootWindow(display);
        window = XCreateSimpleWindow(display, root, 0, 0, 100, 100, 0, 0, 0);
        // The dash takes three bytes in UTF-8, so the title also shows that the text is decoded
        // and not read byte by byte.
        const QByteArray title = QStringLiteral("New chat \u2013 Claude").toUtf8();
        XChangeProperty(display, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(title.constData()), int(title.size()));
        // Xlib takes properties of format 32 as an array of longs, even where a long has 64 bits,
        // so a plain pid_t would not do.
        const unsigned long pid = unsigned(getpid());
        XChangeProperty(display, window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&pid), 1);
        XMapWindow(display, window);
        XSync(display, False);
    }

    void TearDown() override
    {
        // TearDown also runs after SetUp has skipped or failed, when there is no connection.
        if (!display)
            return;
        // The property belongs to the root window and would outlive this connection, so the next
        // test would start with a stale active window.
        XDeleteProperty(display, root, atom("_NET_ACTIVE_WINDOW"));
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    Atom atom(const char *name) { return XInternAtom(display, name, False); }

    void activate(Window active)
    {
        XChangeProperty(display, root, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&active), 1);
        XSync(display, False);
    }

    Display *display = nullptr;
    Window root = 0;
    Window window = 0;
    WindowInspectorX11 inspector;
};

TEST_F(WindowInspectorX11Test, ReadsTheActiveWindowsTitleForItsOwnProcessOnly)
{
    activate(window);
    EXPECT_EQ(inspector.windowTitle(qint32(getpid())), QStringLiteral("New chat \u2013 Claude"));
    EXPECT_EQ(inspector.windowTitle(qint32(getpid()) + 1), std::nullopt);
}

TEST_F(WindowInspectorX11Test, WithoutAWindowManagerTheFocusedWindowCounts)
{
    // No active window is set here, which leaves the focus as the only hint. X accepts the focus
    // only for a viewable window, hence the mapping in SetUp.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    EXPECT_EQ(inspector.windowTitle(qint32(getpid())), QStringLiteral("New chat \u2013 Claude"));
}

TEST_F(WindowInspectorX11Test, AWindowThatIsGoneHasNoTitle)
{
    // The id now names no window. Xlib's default handler ends the process on such an error, so a
    // mere return from windowTitle() is part of what is tested.
    const Window gone = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, gone);
    activate(gone);
    EXPECT_EQ(inspector.windowTitle(qint32(getpid())), std::nullopt);
}

TEST_F(WindowInspectorX11Test, TellsWatchersWhenAnotherWindowIsActive)
{
    int changes = 0;
    auto watch = inspector.watchActiveWindow([&] { ++changes; });
    ASSERT_NE(watch, nullptr);
    activate(window);
    EventWait::until([&] { return changes != 0; }, 3000);
    EXPECT_EQ(changes, 1);

    // The watch lasts as long as the returned object; after this, a further change must not be
    // counted.
    watch.reset();
    activate(root);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    EXPECT_EQ(changes, 1);
}

TEST_F(WindowInspectorX11Test, NoPageAddressWithoutAccessibilityAndNoWait)
{
    activate(window);
    QElapsedTimer timer;
    timer.start();
    // The bound below is far above the 80 ms deadline, to leave room for a slow machine while
    // still catching a real wait.
    EXPECT_EQ(inspector.pageUrl(qint32(getpid()), QDeadlineTimer(80)), std::nullopt);
    EXPECT_LT(timer.elapsed(), 500);
}

}
