import QtQuick
import QtQuick.Layouts
import QuilloKit

// One setting of the settings page: its switch and, under the title, what it does.
ColumnLayout {
    id: root
    property string title
    property string note
    property bool checked: false
    signal toggled(bool on)

    Layout.fillWidth: true
    spacing: 4

    SwitchRow {
        title: root.title
        checked: root.checked
        onToggled: on => root.toggled(on)
    }
    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 38
        text: root.note
        wrapMode: Text.Wrap
        font.pixelSize: 10
        color: QuilloPalette.secondaryText
    }
}
