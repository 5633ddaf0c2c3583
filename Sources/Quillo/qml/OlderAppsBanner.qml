import QtQuick
import QtQuick.Layouts
import QuilloKit
import Quillo

// Older stand-alone copies of the tools: what was found, and a button to retire them.
Rectangle {
    id: root
    property OlderApps older: null

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 24
    radius: 8
    color: QuilloPalette.mist

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            SymbolIcon { Layout.alignment: Qt.AlignTop; symbol: "square.on.square"; size: 14; color: QuilloPalette.blue }
            Text {
                Layout.fillWidth: true
                text: root.older ? root.older.summary : ""
                wrapMode: Text.Wrap
                font.pointSize: 9.375
                color: QuilloPalette.primaryText
            }
        }
        QuickButton {
            text: root.older && root.older.trashes ? qsTr("Quit and Move to Trash") : qsTr("Quit")
            onClicked: root.older.retire()
        }
        RowLayout {
            visible: root.older !== null && root.older.error !== ""
            Layout.fillWidth: true
            spacing: 6
            SymbolIcon { Layout.alignment: Qt.AlignTop; symbol: "exclamationmark.triangle.fill"; size: 13; color: QuilloPalette.amber }
            Text {
                Layout.fillWidth: true
                text: root.older ? root.older.error : ""
                wrapMode: Text.Wrap
                font.pointSize: 8.625
                color: QuilloPalette.amber
            }
        }
    }
}
