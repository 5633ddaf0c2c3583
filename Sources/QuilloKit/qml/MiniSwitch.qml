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
    ToolTip.visible: help !== "" && hovered
    ToolTip.text: help
    ToolTip.delay: 600
    Accessible.name: text

    indicator: Rectangle {
        x: root.showsLabel ? 0 : root.width - width
        anchors.verticalCenter: parent.verticalCenter
        width: root.trackWidth
        height: root.trackHeight
        radius: height / 2
        color: root.checked ? QuilloPalette.quillo : QuilloPalette.quaternaryFill
        opacity: root.enabled ? 1.0 : 0.45
        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: root.checked ? parent.width - width - 2 : 2
            color: "white"
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, 0.12)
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
