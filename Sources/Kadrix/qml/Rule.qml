import QtQuick
import QtQuick.Layouts
import QuilloKit

// A hairline between the parts of the panel.
Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: QuilloPalette.divider
}
