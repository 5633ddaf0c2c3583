import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit

// The installers of apps that are installed already, which the next clean sends to the Trash.
RowLayout {
    id: root
    property int count: 0
    property string preview
    property string help

    Layout.fillWidth: true
    Layout.leftMargin: 10
    Layout.rightMargin: 10
    Layout.topMargin: 8
    Layout.bottomMargin: 8
    spacing: 10

    HoverHandler { id: hover }
    KitToolTip {
        visible: hover.hovered
        text: root.help
        delay: 500
    }

    Item {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 2
        Layout.preferredWidth: 18
        Layout.preferredHeight: 16
        SymbolIcon { anchors.centerIn: parent; symbol: "trash"; size: 15; color: QuilloPalette.quillo }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: qsTr("Already installed")
                font.pixelSize: 13
                font.weight: Font.Medium
                color: QuilloPalette.primaryText
            }
            Text {
                text: root.count
                font.pixelSize: 13
                color: QuilloPalette.secondaryText
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.preview
            elide: Text.ElideMiddle
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
}
