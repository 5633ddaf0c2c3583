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

    KitCheckBox {
        id: box
        Layout.fillWidth: true
        text: root.title
        checked: root.checked
        font.pixelSize: 13
        onToggled: {
            root.toggled(checked)
            checked = Qt.binding(() => root.checked)
        }
    }
    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 22
        text: root.note
        wrapMode: Text.Wrap
        font.pixelSize: 10
        color: QuilloPalette.secondaryText
    }
}
