import QtQuick
import QtQuick.Layouts
import QuilloKit
import Folivo

// A hairline across the window, or down it when `vertical`.
Rectangle {
    property bool vertical: false
    property real indent: 0
    Layout.fillWidth: !vertical
    Layout.fillHeight: vertical
    Layout.leftMargin: indent
    implicitWidth: 1
    implicitHeight: 1
    color: QuilloPalette.divider
}
