import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QuilloKit

// The small one-tap button of rows and cards. It looks the same enabled or not; only pressing
// changes it.
T.Button {
    id: root
    property string help
    implicitWidth: label.implicitWidth + 20
    implicitHeight: 24
    leftPadding: 10
    rightPadding: 10
    hoverEnabled: true
    KitToolTip {
        visible: root.help !== "" && root.hovered
        text: root.help
    }

    contentItem: Text {
        id: label
        text: root.text
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: QuilloPalette.blue
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }
    background: Rectangle {
        radius: 6
        color: root.down ? QuilloPalette.highlight : QuilloPalette.mist
    }
}
