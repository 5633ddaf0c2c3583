import QtQuick
import QuilloKit

// The rounded, faintly filled and outlined box behind the preview and the access row.
Rectangle {
    radius: 6
    color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.05)
    border.width: 1
    border.color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.12)
}
