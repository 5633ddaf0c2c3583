import QtQuick
import QtQuick.Layouts
import QuilloKit

Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: QuilloPalette.divider
}
