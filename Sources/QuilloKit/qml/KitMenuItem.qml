import QtQuick
import QtQuick.Templates as T
import QuilloKit

// An entry of a KitMenu; `ticked` puts a check mark before it (the others keep the room, so every
// title starts at the same place).
T.MenuItem {
    id: root
    property bool ticked: false
    implicitWidth: Math.max(150, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 26
    leftPadding: 8
    rightPadding: 12
    hoverEnabled: true
    font.pixelSize: 12
    contentItem: Row {
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "checkmark"
            size: 12
            opacity: root.ticked ? 1 : 0
            color: root.highlighted ? "white" : QuilloPalette.primaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: root.font
            color: root.highlighted ? "white" : QuilloPalette.primaryText
        }
    }
    background: Rectangle {
        radius: 5
        color: root.highlighted ? QuilloPalette.quillo : "transparent"
    }
}
