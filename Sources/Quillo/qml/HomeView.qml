import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Quillo

// The home page: header, cards (older copies, needs-you, today), the tool list and the footer.
ColumnLayout {
    id: root
    property Suite suite
    property QuilloAppContext quilloApp
    property OlderApps older: null

    spacing: 0
    width: 340

    readonly property bool hasOlder: older !== null && older.found.length > 0
    readonly property var problems: suite.problemList
    readonly property bool showsCards: hasOlder || problems.length > 0 || suite.hasCountingTools

    // Fresh when the page is made, and again each time the panel opens on it (its window
    // becomes active), so a copy installed or quit meanwhile shows or goes.
    Component.onCompleted: if (older) older.refresh()
    Window.onActiveChanged: if (Window.active && older) older.refresh()

    // Header.
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        spacing: 10
        GlyphImage { size: 22; dot: false; color: QuilloPalette.blue }
        ColumnLayout {
            spacing: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: "Quillo, " + root.suite.headlineText
            Text { text: "Quillo"; font: QuilloFont.display(17, 600); color: QuilloPalette.primaryText }
            Text {
                text: root.suite.headlineText
                font.pixelSize: 12
                color: root.suite.headlineNeedsYou ? QuilloPalette.amber : QuilloPalette.secondaryText
            }
        }
        Item { Layout.fillWidth: true }
        PlainIconButton {
            symbol: "gearshape"
            symbolSize: 14
            frameSize: 26
            help: qsTr("Settings (Ctrl+,)")
            Accessible.name: qsTr("Quillo settings")
            onClicked: root.suite.openSettings()
        }
    }
    Divider {}

    // Cards.
    ColumnLayout {
        visible: root.showsCards
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 12
        spacing: 8
        OlderAppsBanner { visible: root.hasOlder; older: root.older }
        Repeater {
            model: root.problems
            delegate: NeedsYouCard {
                required property var modelData
                suite: root.suite
                problem: modelData
            }
        }
        TodayCard { visible: root.suite.hasCountingTools; tallies: root.suite.ledgerList }
    }

    ToolList { suite: root.suite }
    Divider {}

    // Footer.
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 9
        Layout.bottomMargin: 9
        Text {
            text: "quillo.org"
            font.pointSize: 8.625
            color: QuilloPalette.secondaryText
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.quilloApp.openLink("https://quillo.org")
            }
        }
        Item { Layout.fillWidth: true }
        KitButton {
            id: quitButton
            flat: true
            text: qsTr("Quit Quillo")
            font.pointSize: 8.625
            padding: 0
            help: qsTr("Quit Quillo (Ctrl+Q). Every tool stops and puts back what it changed.")
            onClicked: root.quilloApp.quit()
        }
        Shortcut { sequence: "Ctrl+Q"; enabled: root.visible; onActivated: root.quilloApp.quit() }
    }
}
