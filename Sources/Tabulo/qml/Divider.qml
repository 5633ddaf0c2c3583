import QtQuick
import QtQuick.Layouts
import QuilloKit

// A hairline across the panel, or indented from its leading edge.
Rectangle {
    property real indent: 0
    Layout.fillWidth: true
    Layout.leftMargin: indent
    implicitHeight: 1
    color: QuilloPalette.divider
}
