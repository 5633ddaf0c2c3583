import QtQuick
import QtQuick.Layouts
import QuilloKit

// A switch with its title beside it; a long title wraps instead of widening the page, and a click
// on it flips the switch too.
RowLayout {
    id: root
    property string title
    property bool checked: false
    signal toggled(bool on)

    Layout.fillWidth: true
    spacing: 8

    MiniSwitch {
        id: toggle
        Layout.alignment: Qt.AlignTop
        trackWidth: 30
        trackHeight: 17
        text: root.title
        checked: root.checked
        onToggled: {
            root.toggled(checked)
            checked = Qt.binding(() => root.checked)
        }
    }
    Text {
        Layout.fillWidth: true
        text: root.title
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: QuilloPalette.primaryText
        Accessible.ignored: true
        MouseArea {
            anchors.fill: parent
            onClicked: root.toggled(!root.checked)
        }
    }
}
