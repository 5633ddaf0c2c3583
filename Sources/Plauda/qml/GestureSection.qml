import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Plauda

// What Tappora listens for, what each gesture does (with the shortcut to run), and how sensitive
// it is.
ColumnLayout {
    id: root
    required property PlaudaPanel panel

    objectName: "gestureSection"
    Layout.fillWidth: true
    spacing: 10

    component GestureRow: ColumnLayout {
        id: row
        property string title
        property int action: 0
        property string shortcut
        property var shortcuts: []
        signal actionChosen(int index)
        signal shortcutChosen(string name)
        readonly property bool runsShortcut: row.action === 5

        Layout.fillWidth: true
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            Text { text: row.title; font.pixelSize: 12; color: QuilloPalette.primaryText }
            Item { Layout.fillWidth: true }
            KitComboBox {
                id: actions
                Layout.preferredWidth: 186
                Accessible.name: row.title
                // The six actions, then "Nothing" after a gap in the list.
                model: root.panel.actionTitles
                entrySymbols: root.panel.actionSymbols.slice(0, 6)
                gapBefore: 6
                currentIndex: row.action
                onActivated: index => row.actionChosen(index)
            }
        }
        RowLayout {
            visible: row.runsShortcut
            Layout.fillWidth: true
            // Only the menu is pushed to the trailing edge; the note takes the whole row, so the
            // folder's path fits on its line.
            Item { visible: row.shortcuts.length > 0; Layout.fillWidth: true }
            Caption {
                objectName: "noShortcuts"
                visible: row.shortcuts.length === 0
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignRight
                text: root.panel.noShortcuts
            }
            KitComboBox {
                visible: row.shortcuts.length > 0
                Layout.preferredWidth: 186
                Accessible.name: qsTr("Shortcut")
                // "Choose…" stands for no shortcut.
                model: [qsTr("Choose\u2026")].concat(row.shortcuts)
                currentIndex: row.shortcut === "" ? 0 : row.shortcuts.indexOf(row.shortcut) + 1
                onActivated: index => row.shortcutChosen(index === 0 ? "" : row.shortcuts[index - 1])
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Text { text: qsTr("Listen for"); font.pixelSize: 12; color: QuilloPalette.primaryText }
        Item { Layout.fillWidth: true }
        SegmentedChoice {
            fontSize: 11
            label: qsTr("Listen for")
            model: [qsTr("Snaps"), qsTr("Claps")]
            currentIndex: root.panel.sound
            onActivated: index => root.panel.sound = index
        }
    }
    GestureRow {
        objectName: "doubleRow"
        title: root.panel.doubleTitle
        action: root.panel.doubleAction
        shortcut: root.panel.doubleShortcut
        shortcuts: root.panel.doubleShortcuts
        onActionChosen: index => root.panel.doubleAction = index
        onShortcutChosen: name => root.panel.doubleShortcut = name
    }
    GestureRow {
        objectName: "tripleRow"
        title: root.panel.tripleTitle
        action: root.panel.tripleAction
        shortcut: root.panel.tripleShortcut
        shortcuts: root.panel.tripleShortcuts
        onActionChosen: index => root.panel.tripleAction = index
        onShortcutChosen: name => root.panel.tripleShortcut = name
    }
    Caption {
        objectName: "micNote"
        visible: root.panel.showsMicNote
        text: qsTr("Tappora pauses during calls. To mute mid-call, turn off Pause during calls in Settings.")
    }
    RowLayout {
        Layout.fillWidth: true
        Text { text: qsTr("Sensitivity"); font.pixelSize: 12; color: QuilloPalette.primaryText }
        Item { Layout.fillWidth: true }
        SegmentedChoice {
            fontSize: 11
            Layout.preferredWidth: 186
            label: qsTr("Sensitivity")
            model: [qsTr("Low"), qsTr("Normal"), qsTr("High")]
            currentIndex: root.panel.sensitivity
            onActivated: index => root.panel.sensitivity = index
        }
    }
    Caption { objectName: "sensitivityNote"; text: root.panel.sensitivityNote }
}
