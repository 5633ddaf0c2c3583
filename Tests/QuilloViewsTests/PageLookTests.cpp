/*
 * Tests PageLook's checks on small QML pages written for the purpose. Each page body is wrapped in
 * a window-coloured rectangle, saved to a temporary file, opened through PanelPage and handed to
 * PageLook::check, which returns its faults as text. Pages built from the kit's controls must give
 * none, and each faulty page must give exactly the one it was made for. The whole table runs once
 * in the light scheme and once in the dark one.
 */
#include "KitViews.h"
#include "PageLook.h"
#include "PanelPage.h"
#include "QtPrinters.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include "QuilloQmlPlugins.h"

#include <gtest/gtest.h>

namespace {

TEST(PageLookTest, ContrastIsTheWcagRatio)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance: 1.05 / 0.05 = 21 for
    // black and white, the largest possible, and 1 for equal colours.
    EXPECT_NEAR(PageLook::contrast(Qt::black, Qt::white), 21.0, 1e-6);
    EXPECT_NEAR(PageLook::contrast(Qt::white, Qt::white), 1.0, 1e-6);
    // #767676 is the lightest grey that reads on white at 4.5:1.
    EXPECT_NEAR(PageLook::contrast(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
    // Black at alpha 128 leaves 255 - 128 = 127 of the white beneath it.
    EXPECT_EQ(PageLook::over(QColor(0, 0, 0, 128), Qt::white).red(), 127);
}

// One row of the table: a page to draw and what the check must say about it.
struct Page
{
    // Serves as the QML file's name and marks the page in failure messages, so it must be valid in
    // a file name.
    const char *name;
    // QML placed inside the root rectangle; it can use the imports written before it and needs
    // none of its own.
    const char *body;
    // A fragment of the one fault the page must show; empty: it must show none.
    const char *fault;
};

// Each page is drawn alone in a window of the scheme's colour.
QStringList faultsOf(const Page &page, bool dark)
{
    // Set before the engine exists, so that the page is loaded with the scheme already chosen.
    qputenv("QUILLO_COLOR_SCHEME", dark ? "dark" : "light");
    // Declared before the engine and the view, so the folder is deleted only after both are gone.
    QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromLatin1(page.name) + QStringLiteral(".qml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {QStringLiteral("cannot write the page")};
    // The templates are imported as T because they come without a style: a page can draw its own
    // faulty control from them without also being reported for Qt's bare style.
    file.write("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\nimport QtQuick.Templates as T\n"
               "import QuilloKit\nRectangle { width: 300; height: 200; color: QuilloPalette.window\n");
    file.write(page.body);
    file.write("\n}\n");
    // Closing flushes the text to disk before the engine reads it.
    file.close();
    QQmlEngine engine;
    KitViews::prepare(engine);
    // The view uses the engine without owning it; declared later, it is destroyed first.
    QQuickView view(&engine, nullptr);
    QStringList faults;
    // A page that does not load gives an empty list, which would look like a pass for a page
    // expected to have no faults, so the failure is recorded here.
    if (PanelPage::open(view, QUrl::fromLocalFile(path), {}))
        faults = PageLook::check(view);
    else
        ADD_FAILURE() << page.name << " did not load";
    // The variable belongs to the whole process, so it is removed once the page has been checked.
    qunsetenv("QUILLO_COLOR_SCHEME");
    return faults;
}

// The parameter is the scheme: true for dark, false for light.
class PageLookPagesTest : public ::testing::TestWithParam<bool>
{
};

// The kit's controls pass in both schemes; each fault the checks look for is found and named.
TEST_P(PageLookPagesTest, KitControlsPassAndEachFaultIsNamed)
{
    // A fragment holds only the stable part of a message. In faintTip, #5a5a5a on #808080 gives
    // (0.216 + 0.05) / (0.102 + 0.05), about 1.75, and the fragment stops at "is 1.". The same two
    // colours pass in underDialog, where the dialog's shade covers them. A new faulty page must be
    // sound in every other respect, in both schemes, or it would report a second fault.
    const Page pages[] = {
        {"kit", R"(ColumnLayout { x: 10; y: 10; width: 260
            MiniSwitch { text: "On"; showsLabel: true; checked: true }
            MiniSwitch { text: "Off"; showsLabel: true }
            KitCheckBox { text: "Ticked"; checked: true }
            KitCheckBox { text: "Not ticked" }
            SegmentedChoice { model: ["One", "Two"]; currentIndex: 1 }
            KitComboBox { model: ["First", "Second"] }
            RowLayout { KitButton { text: "Cancel"; help: "Keeps everything" } KitButton { text: "Delete"; destructive: true } }
            Text { text: "Secondary"; color: QuilloPalette.secondaryText }
            Item { width: 40; height: 20; KitToolTip { text: "Shown help"; delay: 0; visible: true } }
        })",
         ""},
        {"scrolls", R"(Flickable { anchors.fill: parent; contentHeight: 600; clip: true
            ScrollBar.vertical: KitScrollBar { policy: ScrollBar.AlwaysOn }
            Text { text: "Long page"; color: QuilloPalette.primaryText } })",
         ""},
        // A ScrollView's bar laid beside its view, as the kit's pages lay it.
        {"scrollView", R"(ScrollView { id: view; anchors.fill: parent; contentWidth: availableWidth; contentHeight: 600
            ScrollBar.vertical: KitScrollBar { parent: view; x: view.width - width; height: view.height; policy: ScrollBar.AlwaysOn }
            ScrollBar.horizontal: KitScrollBar { policy: ScrollBar.AlwaysOff }
            Text { text: "Long page"; color: QuilloPalette.primaryText } })",
         ""},
        // Under a modal dialog's shade only the dialog is read.
        {"underDialog", R"(Rectangle { width: 200; height: 40; color: "#808080"
            Text { text: "Set aside"; color: "#5a5a5a" } }
            KitDialog { title: "Clear all?"; text: "This cannot be undone."; confirmText: "Clear"; destructive: true
                visible: true })",
         ""},
        {"bareSwitch", R"(Switch { objectName: "bare"; text: "Bare" })", "Switch \"bare\" «Bare» is drawn by Qt's own control style"},
        {"bareCheckBox", R"(CheckBox { text: "Bare box" })", "is drawn by Qt's own control style"},
        // Qt's attached tooltip draws in Qt's style, shown or not; so does a declared Controls one.
        {"attachedTip", R"(Rectangle { objectName: "tipped"; width: 20; height: 20; color: "transparent"; ToolTip.text: "Bare tip" })",
         "Rectangle \"tipped\" has a tooltip «Bare tip» drawn by Qt's own control style"},
        {"declaredTip", R"(Item { width: 20; height: 20; ToolTip { text: "Declared tip" } })",
         "tooltip «Declared tip» is drawn by Qt's own control style"},
        {"faintTip", R"(Item { width: 20; height: 20
            T.ToolTip { text: "Faint tip"; background: Rectangle { color: "#808080" } contentItem: Text { text: "Faint tip"; color: "#5a5a5a" } } })",
         "tooltip «Faint tip» is 1."},
        {"greyOnGrey", R"(Rectangle { width: 200; height: 40; color: "#808080"
            Text { objectName: "faint"; text: "Hard to read"; color: "#5a5a5a"; font.pixelSize: 12 } })",
         "text Text \"faint\" «Hard to read» is"},
        {"sameStates", R"(T.Switch { objectName: "flat"; width: 40; height: 20; checkable: true
            indicator: Rectangle { width: 40; height: 20; color: parent.checked ? "#808080" : "#858585" } })",
         "on and off differ by"},
        {"hiddenOff", R"(T.Switch { objectName: "ghost"; width: 40; height: 20
            indicator: Rectangle { width: 40; height: 20; color: parent.checked ? QuilloPalette.quillo : QuilloPalette.window } })",
         "when off it shows at"},
        {"faintMark", R"(Text { objectName: "marked"; textFormat: Text.StyledText; color: QuilloPalette.primaryText
            text: "Found <span style=\"color:#c8c8c8\">quarterly</span> and <span style=\"color:#404040\">review</span>" })",
         "has words in"},
        {"iconOverText", R"(Item { width: 200; height: 30
            Text { text: "A title under an icon"; color: QuilloPalette.primaryText; font.pixelSize: 14 }
            SymbolIcon { symbol: "lock"; size: 14; color: QuilloPalette.primaryText } })",
         "lies over"},
        {"noScrollBar", R"(Flickable { objectName: "page"; anchors.fill: parent; contentHeight: 600
            Text { text: "Long page"; color: QuilloPalette.primaryText } })",
         "scrolls without a scroll bar"},
        // A bar shown only while the page moves: at rest nothing says there is more.
        {"restingBar", R"(ScrollView { id: view; anchors.fill: parent; contentWidth: availableWidth; contentHeight: 600
            ScrollBar.vertical: KitScrollBar { parent: view; x: view.width - width; height: view.height }
            ScrollBar.horizontal: KitScrollBar { policy: ScrollBar.AlwaysOff }
            Text { text: "Long page"; color: QuilloPalette.primaryText } })",
         "scrolls without a scroll bar"},
        {"faintHandle", R"(Flickable { anchors.fill: parent; contentHeight: 600
            ScrollBar.vertical: T.ScrollBar { policy: T.ScrollBar.AlwaysOn; width: 10
                contentItem: Rectangle { implicitWidth: 6; color: Qt.lighter(QuilloPalette.window, 1.05) } } })",
         "its handle shows at"},
    };
    // Both schemes share the table, so colours that must suit each come from QuilloPalette, and
    // fixed ones must give the same verdict on either window colour.
    for (const Page &page : pages) {
        const QStringList faults = faultsOf(page, GetParam());
        if (*page.fault == '\0') {
            EXPECT_TRUE(faults.isEmpty()) << page.name << ": " << faults.join(u'\n').toStdString();
        } else {
            // Exactly one fault is required, so a check that also complains about something
            // unrelated is caught. The assertion also guards first() below against an empty list;
            // when it fails, the remaining pages of that scheme are not run.
            ASSERT_EQ(faults.size(), 1) << page.name << ": " << faults.join(u'\n').toStdString();
            // The fragments contain « and », so they are read as UTF-8.
            EXPECT_TRUE(faults.first().contains(QString::fromUtf8(page.fault))) << page.name << ": " << faults.first().toStdString();
        }
    }
}

// The suffix makes a failing run readable, ending in /dark or /light instead of an index.
INSTANTIATE_TEST_SUITE_P(Schemes, PageLookPagesTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

} // namespace
