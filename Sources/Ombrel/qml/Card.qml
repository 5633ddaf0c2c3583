import QtQuick
import QtQuick.Layouts
import QuilloKit

// The panel's card: its content padded 12 on every side over a faint fill with a hairline edge.
Rectangle {
    id: root
    default property alias content: column.data
    property real spacing: 8

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 24
    radius: 6
    color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.05)
    border.width: 1
    border.color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.12)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: root.spacing
    }
}
