import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Kadrix

// Kadrix's settings: how many screenshots to keep, which pair of keys the shortcuts use, whether
// keys can be typed here, and the numbers to share.
ColumnLayout {
    id: root
    property KadrixEngine engine: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    signal done()

    readonly property ScreenshotStore store: engine ? engine.store : null
    readonly property Paster paster: engine ? engine.paster : null
    readonly property string symbol: engine ? engine.hotKeys.symbol : ""

    Layout.fillWidth: true
    spacing: 14

    Text {
        text: qsTr("Settings")
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: QuilloPalette.primaryText
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: qsTr("Keep the last %1 screenshots").arg(root.store ? root.store.limit : 10)
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
        Row {
            objectName: "historySize"
            spacing: 0
            Accessible.name: qsTr("Keep the last")
            Repeater {
                model: [5, 10, 20]
                delegate: Rectangle {
                    required property int modelData
                    readonly property bool chosen: root.store !== null && root.store.limit === modelData
                    width: 56
                    height: 22
                    radius: 5
                    color: chosen ? QuilloPalette.quillo : QuilloPalette.quaternaryFill
                    border.width: 1
                    border.color: QuilloPalette.divider
                    Text {
                        anchors.centerIn: parent
                        text: parent.modelData
                        font.pixelSize: 11
                        color: parent.chosen ? "white" : QuilloPalette.primaryText
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.store.limit = parent.modelData
                    }
                }
            }
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Only the file locations and thumbnails are kept, on this computer. Your screenshots stay where they are.")
            wrapMode: Text.Wrap
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
    OpenAtLoginToggle {
        quilloSuite: root.quilloSuite
        quilloApp: root.quilloApp
    }
    Divider {}

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            text: qsTr("Shortcuts")
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
        ShortcutModifierPicker { hotKeys: root.engine ? root.engine.hotKeys : null }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            KeyCaps { text: root.symbol + "V" }
            Text { Layout.fillWidth: true; text: qsTr("Paste the latest screenshot"); wrapMode: Text.Wrap; font.pixelSize: 12; color: QuilloPalette.primaryText }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            KeyCaps { text: root.symbol + "1 \u2013 " + root.symbol + "9" }
            Text { Layout.fillWidth: true; text: qsTr("Paste the 1st to 9th most recent"); wrapMode: Text.Wrap; font.pixelSize: 12; color: QuilloPalette.primaryText }
        }
    }
    Divider {}

    RowLayout {
        objectName: "keysLine"
        Layout.fillWidth: true
        spacing: 8
        readonly property bool granted: root.paster !== null && root.paster.accessibilityGranted
        SymbolIcon {
            symbol: parent.granted ? "checkmark.circle.fill" : "exclamationmark.triangle"
            size: 12
            color: parent.granted ? QuilloPalette.secondaryText : QuilloPalette.amber
        }
        Text {
            Layout.fillWidth: true
            text: parent.granted ? qsTr("Keys can be typed here. Kadrix can press Ctrl+V.")
                                 : qsTr("Needs an X11 session to paste. Shortcuts copy only.")
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: QuilloPalette.primaryText
        }
    }
    Divider {}

    ShareStatsRow {
        quilloApp: root.quilloApp
        // Named first so the row follows every new count.
        content: root.paster ? (root.paster.stats.total, ShareCards.weekly(root.paster.stats, "screenshot", "screenshots", "pasted")) : undefined
    }
    Divider {}

    RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        QuickButton {
            text: qsTr("Done")
            onClicked: root.done()
        }
        Shortcut {
            sequence: "Escape"
            enabled: root.visible
            onActivated: root.done()
        }
    }
}
