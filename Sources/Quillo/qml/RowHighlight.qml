import QtQuick
import QuilloKit

Rectangle {
    property bool on: false
    radius: 7
    color: on ? QuilloPalette.highlight : "transparent"
    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
}
