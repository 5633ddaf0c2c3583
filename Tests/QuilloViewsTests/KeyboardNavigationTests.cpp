/*
 * Sends key presses and window activation to a real Qt Quick window and reads the result from the
 * Suite, through its selection and its route. KeyboardNavigation is the link between the two: the
 * fixture builds it last, on a suite of three fake tools and a small window holding one text
 * field. The last test needs no window and checks the key mapping alone.
 */
#include "FakeClock.h"
#include "FakeSettingsStore.h"
#include "FakeSystemInfo.h"
#include "FakeTool.h"
#include "KeyboardNavigation.h"
#include "QtPrinters.h"
#include "Suite.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class KeyboardNavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the wrapping test relies on tabulo being the first row and pristo the
        // last.
        std::vector<std::unique_ptr<ToolModule>> tools;
        for (const QString &id : {QStringLiteral("tabulo"), QStringLiteral("folivo"), QStringLiteral("pristo")})
            tools.push_back(std::make_unique<FakeTool>(id, system));
        suite = std::make_unique<Suite>(std::move(tools), store, clock);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nWindow { width: 340; height: 200; TextInput { objectName: \"field\"; width: 100; height: 20 } }",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        // A fatal failure in SetUp skips the test body, so no test runs with a null window.
        ASSERT_TRUE(window) << component.errorString().toStdString();
        keys = std::make_unique<KeyboardNavigation>(*suite, *window);
    }

    FakeSystemInfo system;
    FakeSettingsStore store;
    FakeClock clock;
    // Members are destroyed in reverse order: keys goes before the window and suite it was given,
    // and the window before its engine. Keep this order when adding fields.
    std::unique_ptr<Suite> suite;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<KeyboardNavigation> keys;
};

TEST_F(KeyboardNavigationTest, ArrowsWrapAndReturnOpensTheSelectedTool)
{
    // sendEvent delivers the event before it returns, so the suite can be checked on the next
    // line.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &up);
    EXPECT_EQ(suite->selectedId(), QStringLiteral("pristo")); // from nothing, Up selects the last row
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &down);
    EXPECT_EQ(suite->selectedId(), QStringLiteral("tabulo")); // Down from the last wraps to the first
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_EQ(suite->route(), Suite::Route::tool(QStringLiteral("tabulo")));
}

TEST_F(KeyboardNavigationTest, CtrlCommaOpensSettingsButNotWithShift)
{
    // The shifted press goes first, while the route is still the hub; after the plain one the
    // route would already be settings and prove nothing.
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(window.get(), &shifted);
    EXPECT_EQ(suite->route(), Suite::Route::hub());
    QKeyEvent command(QEvent::KeyPress, Qt::Key_Comma, Qt::ControlModifier);
    QCoreApplication::sendEvent(window.get(), &command);
    EXPECT_EQ(suite->route(), Suite::Route::settings());
}

TEST_F(KeyboardNavigationTest, AFocusedTextFieldGetsItsKeys)
{
    window->show();
    window->requestActivate();
    auto *field = window->findChild<QQuickItem *>(QStringLiteral("field"));
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &down);
    // Without a focused field, Down selects a row, as the wrapping test shows; an empty selection
    // means the key stayed with the field.
    EXPECT_FALSE(suite->selection());
}

TEST_F(KeyboardNavigationTest, OpeningAndClosingTheWindowAreThePanelsEvents)
{
    QWindow other;
    // Activation arrives later from the window system, so this runs the event loop until the
    // window is active, and returns false on timeout.
    const auto activate = [](QWindow &w) {
        w.show();
        w.requestActivate();
        return QTest::qWaitFor([&] { return w.isActive(); });
    };
    suite->setRoute(Suite::Route::settings());
    ASSERT_TRUE(activate(*window)); // opened
    suite->handleKey(Suite::KeyDownArrow, false);
    ASSERT_TRUE(activate(other)); // the panel lost the keyboard: closed
    // The fake clock moves past the minute without any real waiting.
    clock.advance(61);
    ASSERT_TRUE(activate(*window)); // reopened more than a minute later
    EXPECT_EQ(suite->route(), Suite::Route::hub());
}

TEST(KeyboardNavigationKeysTest, KeyCodesAndTheCommandKey)
{
    EXPECT_EQ(KeyboardNavigation::keyCode(Qt::Key_Return), Suite::KeyReturn);
    EXPECT_EQ(KeyboardNavigation::keyCode(Qt::Key_Enter), Suite::KeyKeypadEnter);
    EXPECT_EQ(KeyboardNavigation::keyCode(Qt::Key_Comma), Suite::KeyComma);
    // A key the suite has no code for gives an empty result.
    EXPECT_FALSE(KeyboardNavigation::keyCode(Qt::Key_V));
    EXPECT_TRUE(KeyboardNavigation::isCommand(Qt::ControlModifier));
    // The keypad flag is ignored, while Alt beside Ctrl is enough to refuse the combination.
    EXPECT_TRUE(KeyboardNavigation::isCommand(Qt::ControlModifier | Qt::KeypadModifier));
    EXPECT_FALSE(KeyboardNavigation::isCommand(Qt::ControlModifier | Qt::AltModifier));
    EXPECT_FALSE(KeyboardNavigation::isCommand(Qt::NoModifier));
}

} // namespace
