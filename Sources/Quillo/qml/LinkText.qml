import QtQuick
import QuilloKit

Text {
    id: root
    signal activated()
    font.pixelSize: 11.5
    color: Palette.quillo
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
    Accessible.role: Accessible.Link
    Accessible.name: text
}
