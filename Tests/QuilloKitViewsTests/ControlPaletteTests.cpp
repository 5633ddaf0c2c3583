/*
 * Checks that standard Qt Quick controls and the widget file dialog take on the dark or the light
 * colours. The scheme is chosen through an environment variable set before each test;
 * KitViews::prepare() then readies the engine, a small QML window is built from the text below,
 * and the palettes of its controls are read back. A separate test compares the palette itself with
 * the suite's fixed colours and needs neither window nor variable.
 */
#include "KitViews.h"
#include "Palette.h"
#include "QtPrinters.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The standard controls the tools use, in one window.
const QByteArray controls = R"(
import QtQuick
import QtQuick.Controls
Window {
    property alias field: field
    property alias box: box
    property alias menu: menu
    TextField { id: field }
    CheckBox { id: box; y: 40 }
    Menu { id: menu; palette: field.palette; MenuItem { text: "Desktop" } }
}
)";

// The parameter is true for dark and false for light; the same checks run once for each.
class ControlPaletteTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { qputenv("QUILLO_COLOR_SCHEME", GetParam() ? "dark" : "light"); }
    void TearDown() override
    {
        // The variable and the application palette belong to the whole process, so both are reset,
        // or one scheme would carry over into the next test.
        qunsetenv("QUILLO_COLOR_SCHEME");
        QGuiApplication::setPalette(QPalette());
    }
    // Whether a colour belongs to this scheme: dark surfaces and light text, or the reverse.
    static bool surface(const QColor &color) { return GetParam() ? color.lightnessF() < 0.3 : color.lightnessF() > 0.85; }
    // Surface and ink limits leave a gap between them: a middle grey of 0.5 is neither in either
    // scheme, so a washed-out colour fails.
    static bool ink(const QColor &color) { return GetParam() ? color.lightnessF() > 0.7 : color.lightnessF() < 0.3; }
    static QColor color(QObject *item, const char *role)
    {
        // A control's palette is an object of its own in QML, so the role is read from it by name,
        // as in "windowText". The item must be one that has such a palette.
        return item->property("palette").value<QObject *>()->property(role).value<QColor>();
    }
};

TEST_P(ControlPaletteTest, TextFieldsMenusCheckBoxesAndTheFolderDialogFollowTheScheme)
{
    // Declared before the window so that it is destroyed after it, as QML objects must not outlive
    // their engine.
    QQmlEngine engine;
    KitViews::prepare(engine);
    QQmlComponent component(&engine);
    // The QML comes from the text above; the address just serves as its base and its name in error
    // messages.
    component.setData(controls, QUrl(QStringLiteral("qrc:/ControlPaletteTest.qml")));
    const std::unique_ptr<QObject> window(component.create());
    // Everything below reads from the window, so a QML error ends the test here and prints its
    // cause.
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->setProperty("visible", true);

    auto *field = window->property("field").value<QObject *>();
    EXPECT_TRUE(surface(color(field, "base"))) << color(field, "base").name().toStdString();
    EXPECT_TRUE(ink(color(field, "text")));
    auto *box = window->property("box").value<QObject *>();
    EXPECT_TRUE(surface(color(box, "base")));
    EXPECT_TRUE(ink(color(box, "windowText")));
    // A popup takes the colours of the control it drops from (as Tabulo's folder menu does).
    auto *menu = window->property("menu").value<QObject *>();
    QMetaObject::invokeMethod(menu, "open");
    EXPECT_TRUE(surface(color(menu, "window")));
    EXPECT_TRUE(ink(color(menu, "windowText")));

    // A widget is not styled by the QML engine and takes its colours from the application palette,
    // so this checks the other route.
    QFileDialog dialog;
    EXPECT_TRUE(surface(dialog.palette().color(QPalette::Base)));
    EXPECT_TRUE(surface(dialog.palette().color(QPalette::Window)));
    EXPECT_TRUE(ink(dialog.palette().color(QPalette::Text)));
}

INSTANTIATE_TEST_SUITE_P(Schemes, ControlPaletteTest, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "dark" : "light"); });

TEST(ControlPaletteColoursTest, SelectionLinksAndWindowAreThePalettes)
{
    for (const bool dark : {false, true}) {
        const QPalette palette = Palette::controlPalette(dark);
        EXPECT_EQ(palette.color(QPalette::Highlight), Palette::fixed(dark)->quillo());
        EXPECT_EQ(palette.color(QPalette::Link), Palette::fixed(dark)->quillo());
        EXPECT_EQ(palette.color(QPalette::Window), Palette::fixed(dark)->window());
        // Disabled text stands out less from the field than enabled text.
        const auto distance = [&](QPalette::ColorGroup group) {
            // The absolute difference works for both schemes, as text is lighter than the field in
            // dark and darker in light.
            return std::abs(palette.color(group, QPalette::Text).lightnessF() - palette.color(QPalette::Base).lightnessF());
        };
        EXPECT_LT(distance(QPalette::Disabled), distance(QPalette::Active));
    }
}

} // namespace
