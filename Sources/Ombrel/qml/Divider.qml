import QtQuick
import QtQuick.Layouts
import QuilloKit

// A hairline across the page.
Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: QuilloPalette.divider
}
