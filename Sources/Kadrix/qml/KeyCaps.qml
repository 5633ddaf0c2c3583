import QtQuick
import QuilloKit

// A shortcut drawn as a key cap.
Rectangle {
    id: root
    property string text

    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 2
    radius: 4
    color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.08)

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        font.pixelSize: 10
        font.weight: Font.Medium
        color: QuilloPalette.primaryText
    }
}
