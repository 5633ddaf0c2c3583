import QtQuick
import QtQuick.Layouts
import QuilloKit
import Folivo

// A small heading over a passage of slide text with the query words marked.
ColumnLayout {
    id: root
    property string label
    property string markup
    property bool full: false
    spacing: 4

    Text {
        text: root.label
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: QuilloPalette.secondaryText
    }
    TextEdit {
        objectName: "excerptText"
        Layout.fillWidth: true
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        font.pixelSize: 12
        color: QuilloPalette.primaryText
        text: root.markup
        // At most 4 lines, or 12 for a long passage: cut at the end.
        Layout.maximumHeight: Math.ceil(fontMetrics.lineSpacing * (root.full ? 12 : 4))
        clip: true
        FontMetrics {
            id: fontMetrics
            font.pixelSize: 12
        }
    }
}
