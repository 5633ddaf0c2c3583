// The stand-alone folivo on a real X server, as a user runs it: it holds Ctrl+Alt+S, which brings
// up its search window; a second launch shows the window and ends; SIGTERM ends it cleanly and
// gives the shortcut back.
#include "QtPrinters.h"
#include "TrayAppRun.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr xcb_keysym_t keysymS = 0x73;

// Whether another program holds Ctrl+Alt+S: our own grab of it is refused. A grab that succeeds is
// given back at once.
bool shortcutHeldElsewhere()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    xcb_keycode_t keycode = 0;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    if (auto *mapping = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr)) {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int code = 0; code < count && !keycode; ++code) {
            for (int column = 0; column < mapping->keysyms_per_keycode; ++column) {
                if (syms[code * mapping->keysyms_per_keycode + column] == keysymS) {
                    keycode = xcb_keycode_t(setup->min_keycode + code);
                    break;
                }
            }
        }
        std::free(mapping);
    }
    const uint16_t modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    xcb_generic_error_t *error = xcb_request_check(
        connection,
        xcb_grab_key_checked(connection, 0, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool held = error != nullptr;
    std::free(error);
    if (!held)
        xcb_request_check(connection, xcb_ungrab_key_checked(connection, keycode, root, modifiers));
    xcb_disconnect(connection);
    return held;
}

class FolivoExecutableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TrayAppRun::canRun({u"trayer"_s, u"xdotool"_s}))
            GTEST_SKIP() << "needs the X server of make test, trayer and xdotool";
        if (shortcutHeldElsewhere())
            GTEST_SKIP() << "another program holds Ctrl+Alt+S";
        X11Session::startTray(tray);
        ASSERT_TRUE(tray.waitForStarted(10000));
        ASSERT_TRUE(X11Session::waitFor([] { return X11Session::trayReady(); }, 20000)) << "the tray did not start";
        // No folders to search: the test is about the shortcut and the window, not the library.
        ASSERT_TRUE(TrayAppRun::writeSettings(home, u"org.quillo.folivo.app.json"_s));
        ASSERT_TRUE(TrayAppRun::writeSettings(
            home, u"org.quillo.folivo.json"_s,
            {{u"DidStart"_s, true}, {u"Folders"_s, QJsonArray {}}, {u"ReadImageText"_s, false}}));
    }
    void TearDown() override { TrayAppRun::killAll({&second, &folivo, &tray}); }

    void start(QProcess &process)
    {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        ASSERT_TRUE(TrayAppRun::start(process, QStringLiteral(FOLIVO_EXECUTABLE), TrayAppRun::environment(home)));
    }
    // Whether the search window shows: on a fresh home it opens centred on the screen, while the
    // panel, of the same name, hangs from the tray along the top.
    static bool searchWindowShown()
    {
        const QStringList display =
            QString::fromLatin1(X11Session::run(u"xdotool"_s, {u"getdisplaygeometry"_s})).split(u' ');
        const QStringList ids =
            QString::fromLatin1(
                X11Session::run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^Folivo$"_s}))
                .split(u'\n', Qt::SkipEmptyParts);
        if (display.size() != 2)
            return false;
        const QPoint centre(display[0].toInt() / 2, display[1].toInt() / 2);
        for (const QString &id : ids) {
            const QString shell =
                QString::fromLatin1(X11Session::run(u"xdotool"_s, {u"getwindowgeometry"_s, u"--shell"_s, id}));
            QMap<QString, int> values;
            for (const QString &line : shell.split(u'\n', Qt::SkipEmptyParts))
                values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
            const QRect frame(values.value(u"X"_s), values.value(u"Y"_s), values.value(u"WIDTH"_s),
                              values.value(u"HEIGHT"_s));
            if ((frame.center() - centre).manhattanLength() <= 4)
                return true;
        }
        return false;
    }
    // Whether any window of the app's name shows, the panel included.
    static bool anyWindowShown() { return X11Session::windowShown(u"Folivo"_s); }
    static void press(const QString &keys) { X11Session::run(u"xdotool"_s, {u"key"_s, keys}); }

    QTemporaryDir home;
    QProcess folivo;
    QProcess second;
    QProcess tray;
};

TEST_F(FolivoExecutableTest, HoldsTheShortcutShowsTheWindowOnceAndGivesTheShortcutBack)
{
    start(folivo);
    ASSERT_TRUE(X11Session::waitFor([] { return X11Session::trayIcon(u"folivo"_s, u"Folivo"_s).has_value(); }, 30000))
        << "no tray icon";
    ASSERT_FALSE(anyWindowShown());

    // The app takes the shortcut just after its icon shows; a press before that goes to the
    // focused window, so it is pressed again while no window shows. (Watching for the grab with
    // a grab of our own would take the key from under the app's.)
    X11Session::FocusedWindow other;
    ASSERT_TRUE(X11Session::waitFor([&] { return other.hasFocus(); }));
    ASSERT_TRUE(X11Session::waitFor(
        [] {
            press(u"ctrl+alt+s"_s);
            return X11Session::waitFor([] { return searchWindowShown(); }, 10000);
        },
        40000))
        << "Ctrl+Alt+S showed no window";
    EXPECT_TRUE(shortcutHeldElsewhere()) << "the shortcut was not taken";
    ASSERT_TRUE(X11Session::waitFor(
        [] {
            press(u"Escape"_s);
            return X11Session::waitFor([] { return !anyWindowShown(); }, 2000);
        },
        20000))
        << "Escape did not hide the window";

    // Launched again, it shows the running one's window and ends.
    start(second);
    ASSERT_TRUE(X11Session::waitFor([&] { return second.state() == QProcess::NotRunning; }, 20000))
        << "the second launch kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(X11Session::waitFor([] { return searchWindowShown(); }, 20000)) << "the second launch showed no window";
    EXPECT_EQ(folivo.state(), QProcess::Running);

    ::kill(pid_t(folivo.processId()), SIGTERM);
    ASSERT_TRUE(X11Session::waitFor([&] { return folivo.state() == QProcess::NotRunning; }, 20000))
        << "SIGTERM did not end it";
    EXPECT_EQ(folivo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(folivo.exitCode(), 0);
    EXPECT_FALSE(shortcutHeldElsewhere());
    EXPECT_FALSE(anyWindowShown());
}

} // namespace
