import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit

// A check box with an optional line of explanation under its label.
ColumnLayout {
    id: root
    property string title
    property string detail
    property bool isOn: false
    signal toggled(bool on)

    Layout.fillWidth: true
    spacing: 2

    KitCheckBox {
        id: box
        Layout.fillWidth: true
        text: root.title
        checked: root.isOn
        font.pixelSize: 13
        onToggled: {
            root.toggled(checked)
            checked = Qt.binding(() => root.isOn)
        }
    }
    Text {
        visible: root.detail !== ""
        Layout.fillWidth: true
        Layout.leftMargin: 22
        text: root.detail
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: QuilloPalette.secondaryText
    }
}
