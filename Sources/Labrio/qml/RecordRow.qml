import QtQuick
import QtQuick.Layouts
import QuilloKit
import Labrio

// One rename: the file's current name and what it was, a button that shows it in the file
// manager, and Undo until it is undone.
RowLayout {
    id: root
    property ShotEngine engine: null
    property var record: ({})

    Layout.fillWidth: true
    Layout.leftMargin: 10
    Layout.rightMargin: 10
    Layout.topMargin: 8
    Layout.bottomMargin: 8
    spacing: 8

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 2
        FileNameText {
            objectName: "recordName"
            Layout.fillWidth: true
            fileName: root.record.name || ""
            font.pixelSize: 12
        }
        Text {
            Layout.fillWidth: true
            visible: root.record.undone === true
            text: root.record.detail || ""
            elide: Text.ElideRight
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
        // "was <old name> · <when>": the old name loses its middle, never its extension or the time.
        RowLayout {
            Layout.fillWidth: true
            visible: root.record.undone !== true
            spacing: 3
            Text {
                text: qsTr("was")
                font.pixelSize: 10
                color: QuilloPalette.secondaryText
            }
            FileNameText {
                objectName: "recordWasName"
                Layout.fillWidth: true
                Layout.maximumWidth: wholeWidth
                fileName: root.record.wasName || ""
                font.pixelSize: 10
                color: QuilloPalette.secondaryText
            }
            Text {
                objectName: "recordSince"
                text: "\u00b7 " + (root.record.since || "")
                font.pixelSize: 10
                color: QuilloPalette.secondaryText
            }
        }
    }
    PlainIconButton {
        Layout.alignment: Qt.AlignTop
        Layout.leftMargin: 4
        symbol: "magnifyingglass"
        help: qsTr("Show in File Manager")
        enabled: root.record.exists === true
        opacity: enabled ? 1.0 : 0.4
        onClicked: root.engine.reveal(root.record.path)
    }
    QuickButton {
        objectName: "undoButton"
        Layout.alignment: Qt.AlignTop
        // Undo fades the button out over 0.2 s as the row turns to what the file is called again.
        opacity: root.record.undone === true ? 0 : 1
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        text: qsTr("Undo")
        onClicked: root.engine.undo(root.record.id)
    }
}
