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

    CheckBox {
        id: box
        text: root.title
        checked: root.isOn
        padding: 0
        font.pixelSize: 13
        contentItem: Text {
            leftPadding: box.indicator.width + box.spacing
            text: box.text
            font: box.font
            color: QuilloPalette.primaryText
            verticalAlignment: Text.AlignVCenter
        }
        onToggled: {
            root.toggled(checked)
            checked = Qt.binding(() => root.isOn)
        }
    }
    Text {
        visible: root.detail !== ""
        Layout.fillWidth: true
        Layout.leftMargin: 20
        text: root.detail
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: QuilloPalette.secondaryText
    }
}
