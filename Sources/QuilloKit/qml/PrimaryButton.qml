import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QuilloKit

// The one full-width main button of a page.
T.Button {
    id: root
    property string help
    Layout.fillWidth: true
    implicitWidth: label.implicitWidth + 24
    implicitHeight: Math.max(32, label.implicitHeight + 12)
    opacity: down ? 0.85 : 1.0
    hoverEnabled: true
    KitToolTip {
        visible: root.help !== "" && root.hovered
        text: root.help
    }
    Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }

    contentItem: Text {
        id: label
        text: root.text
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: root.enabled ? "white" : QuilloPalette.secondaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 7
        color: root.enabled ? QuilloPalette.quillo : QuilloPalette.quaternaryFill
    }
}
