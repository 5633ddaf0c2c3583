import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Quillo

// The suite's settings: a switch per tool, open at login, older copies, version and links.
ColumnLayout {
    id: root
    property Suite suite
    property QuilloAppContext quilloApp
    property OlderApps older: null

    readonly property bool hasOlder: older !== null && older.found.length > 0

    spacing: 0
    width: 340
    // Fresh when the page is made, and again each time the panel opens on it (its window
    // becomes active), so a copy installed or quit meanwhile shows or goes.
    Component.onCompleted: if (older) older.refresh()
    Window.onActiveChanged: if (Window.active && older) older.refresh()

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        spacing: 8
        PlainIconButton {
            symbol: "chevron.left"
            symbolSize: 13
            frameSize: 22
            help: qsTr("All tools (Ctrl+[)")
            Accessible.name: qsTr("Back to all tools")
            onClicked: root.suite.goHome()
        }
        Text { text: qsTr("Settings"); font: QuilloFont.display(16, 600); color: QuilloPalette.primaryText }
        Item { Layout.fillWidth: true }
    }
    Shortcut { sequence: "Ctrl+["; enabled: root.visible; onActivated: root.suite.goHome() }
    Divider {}

    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 18

        SettingsSection {
            title: qsTr("Tools")
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: toolRows.implicitHeight
                radius: 8
                color: QuilloPalette.mist
                ColumnLayout {
                    id: toolRows
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 0
                    Repeater {
                        model: root.suite.allTools
                        delegate: ColumnLayout {
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 0
                            Rectangle {
                                visible: index > 0
                                Layout.fillWidth: true
                                Layout.leftMargin: 40
                                implicitHeight: 1
                                color: QuilloPalette.divider
                            }
                            ToolSwitchRow { suite: root.suite; tool: modelData }
                        }
                    }
                }
            }
        }
        SettingsSection {
            title: qsTr("General")
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: Math.max(36, login.implicitHeight + 12)
                radius: 8
                color: QuilloPalette.mist
                OpenAtLoginToggle {
                    id: login
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    quilloApp: root.quilloApp
                    row: true
                }
            }
        }
        OlderAppsBanner { visible: root.hasOlder; older: root.older }
        RowLayout {
            Layout.fillWidth: true
            spacing: 14
            Text {
                text: root.quilloApp.version !== "" ? "Quillo " + root.quilloApp.version : "Quillo"
                font.pointSize: 8.625
                color: QuilloPalette.secondaryText
            }
            LinkText { text: qsTr("Privacy"); onActivated: root.quilloApp.openLink("https://quillo.org/privacy") }
            LinkText { text: qsTr("Contact support"); onActivated: root.quilloApp.openLink(root.quilloApp.app.supportURL()) }
            Item { Layout.fillWidth: true }
            QuickButton { text: qsTr("Done"); onClicked: root.suite.goHome() }
            Shortcut { sequence: "Escape"; enabled: root.visible; onActivated: root.suite.goHome() }
        }
    }
}
