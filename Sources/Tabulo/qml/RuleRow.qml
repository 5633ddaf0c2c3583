import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit

// One rule of the clean view: its symbol, its name, how many files it takes and the first names.
RowLayout {
    id: root
    property var row: ({})

    Layout.fillWidth: true
    Layout.leftMargin: 10
    Layout.rightMargin: 10
    Layout.topMargin: 8
    Layout.bottomMargin: 8
    spacing: 10

    HoverHandler { id: hover }
    KitToolTip {
        visible: hover.hovered
        text: root.row.help || ""
        delay: 500
    }

    Item {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 2
        Layout.preferredWidth: 18
        Layout.preferredHeight: 16
        SymbolIcon { anchors.centerIn: parent; symbol: root.row.symbol || "folder"; size: 15; color: QuilloPalette.quillo }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: root.row.name || ""
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.Medium
                color: QuilloPalette.primaryText
            }
            Text {
                text: root.row.count !== undefined ? root.row.count : ""
                font.pixelSize: 13
                color: QuilloPalette.secondaryText
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.row.preview || ""
            elide: Text.ElideMiddle
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
}
