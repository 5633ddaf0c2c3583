import QtQuick
import QtQuick.Layouts
import QuilloKit

ColumnLayout {
    id: root
    property string title
    default property alias content: holder.data
    Layout.fillWidth: true
    spacing: 8
    Text {
        text: root.title
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: QuilloPalette.secondaryText
        Accessible.role: Accessible.Heading
    }
    ColumnLayout { id: holder; Layout.fillWidth: true; spacing: 0 }
}
