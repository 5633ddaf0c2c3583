#include "EventWait.h"
#include "X11Connection.h"
#include "KeyEventsX11.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <functional>

// GoogleTest before Xlib, whose macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>


// The keyboard service on the X server of `make test`: a window of the test's own holds the
// focus and records the keys it gets, and xdotool types as the user would.
namespace {

void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(10000));
}

class KeyEventsX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs the X server of make test and xdotool";
        display = X11Connection::open(qgetenv("DISPLAY"));
        ASSERT_NE(display, nullptr);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
        XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
        XMapWindow(display, window);
        for (XEvent event; XWindowEvent(display, window, StructureNotifyMask, &event), event.type != MapNotify;) {
        }
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        keys = std::make_unique<KeyEventsX11>();
        ASSERT_EQ(keys->unavailableReason(), QString());
    }

    void TearDown() override
    {
        keys.reset();
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }

    // The key presses the window got, as "ctrl+v" or "a", while Qt's events are served.
    QStringList typed(int waitMs = 10000, int expected = 1)
    {
        QStringList out;
        QDeadlineTimer deadline(waitMs);
        while (!deadline.hasExpired() && out.size() < expected) {
            QCoreApplication::processEvents();
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != KeyPress)
                    continue;
                const KeySym sym = XLookupKeysym(&event.xkey, 0);
                if (sym == XK_Control_L || sym == XK_Shift_L || sym == XK_Alt_L || sym == XK_Super_L)
                    continue;
                QString name = QString::fromLatin1(XKeysymToString(sym));
                if (event.xkey.state & ShiftMask)
                    name.prepend(QStringLiteral("shift+"));
                if (event.xkey.state & ControlMask)
                    name.prepend(QStringLiteral("ctrl+"));
                out << name;
            }
            QThread::msleep(10);
        }
        return out;
    }

    // Serves Qt's events until `done` holds or the time is up.
    static bool waitFor(const std::function<bool()> &done, int ms = 10000) { return EventWait::until(done, ms); }

    Display *display = nullptr;
    Window window = 0;
    std::unique_ptr<KeyEventsX11> keys;
};

TEST_F(KeyEventsX11Test, AnInterceptedPasteReachesTheWindowAfterTheHandler)
{
    std::vector<KeyEvents::PasteGesture> seen;
    keys->interceptPastes(KeyEvents::PasteGesture::ControlV, [&](KeyEvents::PasteGesture gesture) { seen.push_back(gesture); });
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    EXPECT_EQ(typed(), QStringList{QStringLiteral("ctrl+v")});
    EXPECT_EQ(seen, std::vector{KeyEvents::PasteGesture::ControlV});

    // The keyboard is free: the next key arrives without a handler call.
    xdotool({QStringLiteral("key"), QStringLiteral("a")});
    EXPECT_EQ(typed(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(KeyEventsX11Test, GesturesNotAskedForAreNotHeld)
{
    int calls = 0;
    keys->interceptPastes(KeyEvents::PasteGesture::ControlShiftV, [&](KeyEvents::PasteGesture) { ++calls; });
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    EXPECT_EQ(typed(), QStringList{QStringLiteral("ctrl+v")});
    keys->interceptPastes({}, {});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+v")});
    EXPECT_EQ(typed(), QStringList{QStringLiteral("ctrl+shift+v")});
    EXPECT_EQ(calls, 0);
}

TEST_F(KeyEventsX11Test, AHandlerThatRunsTooLongDoesNotKeepTheKey)
{
    QStringList duringHandler;
    bool keptTooLate = true;
    keys->interceptPastes(KeyEvents::PasteGesture::ControlV, [&](KeyEvents::PasteGesture) {
        // Still inside the handler, the window gets the key once the hold limit passes.
        duringHandler = typed(int(KeyEvents::holdLimit * 1000) + 10000);
        keptTooLate = keys->keepPasteHeld();
    });
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(waitFor([&] { return !keptTooLate; }, int(KeyEvents::holdLimit * 1000) + 20000));
    EXPECT_EQ(duringHandler, QStringList{QStringLiteral("ctrl+v")});
    EXPECT_FALSE(keptTooLate);
    xdotool({QStringLiteral("key"), QStringLiteral("a")});
    EXPECT_EQ(typed(), QStringList{QStringLiteral("a")});
}

// A handler that claimed the key (to write what the paste will read) keeps it past the hold
// limit; the key goes on when it lets go.
TEST_F(KeyEventsX11Test, AClaimedKeyWaitsForTheHandler)
{
    QStringList duringHandler{QStringLiteral("not read")};
    keys->interceptPastes(KeyEvents::PasteGesture::ControlV, [&](KeyEvents::PasteGesture) {
        ASSERT_TRUE(keys->keepPasteHeld());
        duringHandler = typed(int(KeyEvents::holdLimit * 1000) + 500);
        keys->releasePaste();
    });
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    EXPECT_EQ(typed(int(KeyEvents::holdLimit * 1000) + 5000), QStringList{QStringLiteral("ctrl+v")});
    EXPECT_EQ(duringHandler, QStringList());
}

struct PostCase
{
    const char *name;
    KeyEvents::PasteGesture gesture;
    const char *typed;  // as the window sees it
    const char *xdotool; // the same gesture typed by the user
};

class KeyEventsX11Post : public KeyEventsX11Test, public ::testing::WithParamInterface<PostCase> {};

// The posted gesture is the one asked for, and our own hold on it, lifted for the post, is back
// for the user's next press.
TEST_P(KeyEventsX11Post, OurPostedPastePassesWithoutTheHandler)
{
    int calls = 0;
    keys->interceptPastes(KeyEvents::PasteGesture::ControlV | KeyEvents::PasteGesture::ControlShiftV
                              | KeyEvents::PasteGesture::ShiftInsert,
                          [&](KeyEvents::PasteGesture) { ++calls; });
    ASSERT_TRUE(keys->postPaste(GetParam().gesture));
    EXPECT_EQ(typed(), QStringList{QString::fromLatin1(GetParam().typed)});
    EXPECT_EQ(calls, 0);
    xdotool({QStringLiteral("key"), QString::fromLatin1(GetParam().xdotool)});
    EXPECT_EQ(typed(), QStringList{QString::fromLatin1(GetParam().typed)});
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, KeyEventsX11Post,
    ::testing::Values(PostCase{"ctrl_v", KeyEvents::PasteGesture::ControlV, "ctrl+v", "ctrl+v"},
                      PostCase{"ctrl_shift_v", KeyEvents::PasteGesture::ControlShiftV, "ctrl+shift+v", "ctrl+shift+v"},
                      PostCase{"shift_insert", KeyEvents::PasteGesture::ShiftInsert, "shift+Insert", "shift+Insert"}),
    [](const auto &info) { return std::string(info.param.name); });

// A layout with no Latin v (here the V key types a Cyrillic letter): the key in the place of V
// on a US keyboard is held and posted, as apps read Ctrl with that key as Ctrl+V.
TEST_F(KeyEventsX11Test, OnALayoutWithoutVTheKeyInVsPlaceIsUsed)
{
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    ASSERT_NE(v, 0);
    int perKeycode = 0;
    KeySym *saved = XGetKeyboardMapping(display, v, 1, &perKeycode);
    ASSERT_NE(saved, nullptr);
    struct PutBack
    {
        Display *display;
        KeyCode v;
        KeySym *saved;
        int perKeycode;
        ~PutBack()
        {
            XChangeKeyboardMapping(display, v, perKeycode, saved, 1);
            XSync(display, False);
            XFree(saved);
        }
    } putBack{display, v, saved, perKeycode};
    std::vector<KeySym> cyrillic(size_t(perKeycode), NoSymbol);
    cyrillic[0] = XK_Cyrillic_em;
    if (perKeycode > 1)
        cyrillic[1] = XK_Cyrillic_EM;
    XChangeKeyboardMapping(display, v, perKeycode, cyrillic.data(), 1);
    XSync(display, False);
    ASSERT_EQ(XKeysymToKeycode(display, XK_v), 0);

    keys = std::make_unique<KeyEventsX11>(); // reads the layout as it is now
    EXPECT_EQ(keys->pasteKeyProblem(), QString());
    int calls = 0;
    keys->interceptPastes(KeyEvents::PasteGesture::ControlV, [&](KeyEvents::PasteGesture) { ++calls; });
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Cyrillic_em")});
    EXPECT_EQ(typed(), QStringList{QStringLiteral("ctrl+Cyrillic_em")});
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(keys->postPaste(KeyEvents::PasteGesture::ControlV));
    EXPECT_EQ(typed(), QStringList{QStringLiteral("ctrl+Cyrillic_em")});
    EXPECT_EQ(calls, 1);
    keys.reset();
}

TEST_F(KeyEventsX11Test, AShortcutCallsItsOwnerUntilGivenBack)
{
    const KeyEvents::Shortcut shortcut{Qt::Key_V, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier};
    int presses = 0;
    auto registration = keys->registerHotKey(shortcut, [&] { ++presses; });
    ASSERT_NE(registration, nullptr);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+super+v")});
    EXPECT_TRUE(waitFor([&] { return presses == 1; }));
    // Held by us, the shortcut never reached the window: the next key is the first it gets.
    xdotool({QStringLiteral("key"), QStringLiteral("a")});
    EXPECT_EQ(typed(), QStringList{QStringLiteral("a")});

    registration.reset();
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+super+v")});
    EXPECT_EQ(typed(), QStringList{QStringLiteral("ctrl+v")});
    EXPECT_EQ(presses, 1);
}

TEST_F(KeyEventsX11Test, AShortcutAnotherProgramHoldsIsRefused)
{
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    XGrabKey(display, v, ControlMask | ShiftMask | Mod1Mask, DefaultRootWindow(display), False, GrabModeAsync,
             GrabModeAsync);
    XSync(display, False);
    EXPECT_EQ(keys->registerHotKey({Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier}, [] {}), nullptr);
    XUngrabKey(display, v, ControlMask | ShiftMask | Mod1Mask, DefaultRootWindow(display));
    XSync(display, False);
}

TEST_F(KeyEventsX11Test, TellsWhichKeysAreDown)
{
    EXPECT_FALSE(keys->isHeld(Qt::ShiftModifier | Qt::AltModifier, Qt::Key_V));
    xdotool({QStringLiteral("keydown"), QStringLiteral("shift")});
    EXPECT_TRUE(keys->isHeld(Qt::ShiftModifier, std::nullopt));
    EXPECT_FALSE(keys->isHeld(Qt::AltModifier, Qt::Key_V));
    xdotool({QStringLiteral("keyup"), QStringLiteral("shift")});
    xdotool({QStringLiteral("keydown"), QStringLiteral("v")});
    EXPECT_TRUE(keys->isHeld({}, Qt::Key_V));
    xdotool({QStringLiteral("keyup"), QStringLiteral("v")});
    EXPECT_FALSE(keys->isHeld(Qt::ShiftModifier, Qt::Key_V));
}

}
