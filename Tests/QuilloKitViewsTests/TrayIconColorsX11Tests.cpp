#include "QtPrinters.h"
#include "TrayIconColors.h"
#include "X11Session.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>

// The tray's own colours on the X server of `make test`: a window of the test's own owns the tray
// selection and publishes its colours, as an XEmbed tray does.
namespace {

class FakeXEmbedTray
{
public:
    FakeXEmbedTray()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_window = X11Session::createWindow(m_connection, 0, 0, 10, 10);
    }
    ~FakeXEmbedTray()
    {
        if (m_window)
            xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    // Publishes the foreground colour (16 bits a channel) with the three others the property holds.
    void publish(quint32 red, quint32 green, quint32 blue)
    {
        const quint32 values[12] = {red, green, blue, 65535, 0, 0, 65535, 65535, 0, 0, 65535, 0};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_SYSTEM_TRAY_COLORS"),
                            XCB_ATOM_CARDINAL, 32, 12, values);
        sync();
    }
    void takeSelection()
    {
        xcb_set_selection_owner(m_connection, m_window, atom("_NET_SYSTEM_TRAY_S0"), XCB_CURRENT_TIME);
        sync();
    }
    void quit()
    {
        xcb_destroy_window(m_connection, m_window);
        m_window = 0;
        sync();
    }

private:
    xcb_atom_t atom(const char *name) { return X11Session::atom(m_connection, name); }
    void sync() { X11Session::sync(m_connection); }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
};

TEST(TrayIconColorsX11Test, FollowsTheColoursTheTrayPublishes)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the X server that make test starts";
    {
        TrayIconColors none;
        EXPECT_EQ(none.foreground(), std::nullopt) << "no tray on this display yet";
    }
    FakeXEmbedTray tray;
    tray.publish(65535, 32768, 0);
    tray.takeSelection();
    TrayIconColors colors;
    EXPECT_EQ(colors.foreground(), QColor(255, 127, 0));

    // The tray changes its colours (a new theme): the icon follows.
    QSignalSpy changed(&colors, &TrayIconColors::changed);
    tray.publish(0, 0, 65535);
    EXPECT_TRUE(X11Session::waitFor([&] { return colors.foreground() == QColor(0, 0, 255); }));
    EXPECT_EQ(changed.count(), 1);

    // The tray goes: no colour is known any more, so the icon is drawn to read anywhere.
    tray.quit();
    EXPECT_TRUE(X11Session::waitFor([&] { return !colors.foreground().has_value(); }));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
