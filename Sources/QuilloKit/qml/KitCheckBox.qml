import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QuilloKit

// The kit's check box: an outlined box that fills with the suite's blue and a white tick when on.
T.CheckBox {
    id: root
    property string help

    implicitWidth: leftPadding + implicitContentWidth + rightPadding
    implicitHeight: Math.max(implicitContentHeight, 16) + topPadding + bottomPadding
    padding: 0
    spacing: 6
    hoverEnabled: true
    font.pixelSize: 13
    KitToolTip {
        visible: root.help !== "" && root.hovered
        text: root.help
        delay: 600
    }
    Accessible.name: text

    indicator: Rectangle {
        x: root.leftPadding
        y: root.topPadding + (root.availableHeight - height) / 2
        implicitWidth: 16
        implicitHeight: 16
        radius: 4
        color: root.checked ? QuilloPalette.quillo : QuilloPalette.field
        border.width: root.checked ? 0 : 1.5
        border.color: QuilloPalette.outline
        opacity: root.enabled ? 1.0 : 0.45
        SymbolIcon {
            anchors.centerIn: parent
            visible: root.checked
            symbol: "checkmark"
            size: 12
            color: "white"
        }
    }
    contentItem: Text {
        leftPadding: root.indicator.width + root.spacing
        text: root.text
        font: root.font
        wrapMode: Text.Wrap
        color: root.enabled ? QuilloPalette.primaryText : QuilloPalette.tertiaryText
        verticalAlignment: Text.AlignVCenter
    }
}
