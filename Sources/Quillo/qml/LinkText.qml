import QtQuick
import QuilloKit

Text {
    id: root
    signal activated()
    font.pointSize: 8.625
    color: QuilloPalette.blue
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
    Accessible.role: Accessible.Link
    Accessible.name: text
}
