import QtQuick
import QtQuick.Layouts
import QuilloKit

// A hairline across a page, indented from its leading edge by `indent`, or down it when `vertical`.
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
