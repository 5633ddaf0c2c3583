import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QuilloKit

// A small on/off switch; its text is for accessibility only unless `showsLabel`.
T.Switch {
    id: root
    property bool showsLabel: false
    property real trackWidth: 26
    property real trackHeight: 15
    property string help

    implicitWidth: (showsLabel ? labelText.implicitWidth + 8 : 0) + trackWidth
    implicitHeight: Math.max(trackHeight, showsLabel ? labelText.implicitHeight : 0)
    hoverEnabled: true
    KitToolTip {
        visible: root.help !== "" && root.hovered
        text: root.help
        delay: 600
    }
    Accessible.name: text

    indicator: Rectangle {
        x: root.showsLabel ? 0 : root.width - width
        anchors.verticalCenter: parent.verticalCenter
        width: root.trackWidth
        height: root.trackHeight
        radius: height / 2
        // Off: an outlined hollow track with a grey knob; on: a filled track with a white knob,
        // so the two differ by more than the knob's side.
        color: root.checked ? QuilloPalette.quillo : QuilloPalette.field
        border.width: root.checked ? 0 : 1
        border.color: QuilloPalette.outline
        opacity: root.enabled ? 1.0 : 0.45
        Rectangle {
            width: parent.height - 6
            height: width
            radius: width / 2
            y: 3
            x: root.checked ? parent.width - width - 3 : 3
            color: root.checked ? "white" : QuilloPalette.outline
            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
        }
    }
    contentItem: Text {
        id: labelText
        visible: root.showsLabel
        leftPadding: root.trackWidth + 8
        text: root.text
        font.pixelSize: 12
        color: QuilloPalette.primaryText
        verticalAlignment: Text.AlignVCenter
    }
}
