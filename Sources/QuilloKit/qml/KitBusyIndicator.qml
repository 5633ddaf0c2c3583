import QtQuick
import QtQuick.Templates as T
import QuilloKit

// The kit's spinner: a ring with a blue quarter that turns while running.
T.BusyIndicator {
    id: root
    implicitWidth: 14
    implicitHeight: 14
    contentItem: Item {
        visible: root.running
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: QuilloPalette.outline
        }
        Rectangle {
            id: dot
            width: 4
            height: 4
            radius: 2
            x: parent.width / 2 - 2
            y: 0
            color: QuilloPalette.quillo
        }
        RotationAnimator on rotation {
            running: root.running
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
