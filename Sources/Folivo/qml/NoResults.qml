import QtQuick
import QtQuick.Layouts
import QuilloKit
import Folivo

// What the grid shows for a query without hits.
ColumnLayout {
    id: root
    required property SearchViewModel view
    spacing: 6

    Item {
        implicitHeight: 34 // 40 above, with the grid's own spacing
    }
    Text {
        objectName: "noResultsTitle"
        Layout.leftMargin: 4
        text: root.view.noResultsTitle
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: QuilloPalette.primaryText
        textFormat: Text.PlainText
    }
    Text {
        objectName: "noResultsMessage"
        Layout.leftMargin: 4
        Layout.maximumWidth: 420
        Layout.fillWidth: true
        text: root.view.noResultsMessage
        font.pixelSize: 13
        color: QuilloPalette.secondaryText
        wrapMode: Text.Wrap
    }
}
