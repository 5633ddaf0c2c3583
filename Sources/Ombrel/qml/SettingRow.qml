import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit

// One kind of app to guard: a check box and a note under it.
ColumnLayout {
    id: root
    property string title
    property string note
    property bool checked: false
    signal toggled(bool on)

    Layout.fillWidth: true
    spacing: 4

    CheckBox {
        id: box
        text: root.title
        checked: root.checked
        padding: 0
        font.pixelSize: 13
        palette.windowText: QuilloPalette.primaryText
        contentItem: Text {
            leftPadding: box.indicator.width + box.spacing
            text: box.text
            font: box.font
            color: QuilloPalette.primaryText
            verticalAlignment: Text.AlignVCenter
        }
        onToggled: {
            root.toggled(checked)
            checked = Qt.binding(() => root.checked)
        }
    }
    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 20
        text: root.note
        wrapMode: Text.Wrap
        font.pixelSize: 10
        color: QuilloPalette.secondaryText
    }
}
