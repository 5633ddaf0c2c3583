import QtQuick
import QtQuick.Templates as T
import QuilloKit

// The kit's tooltip: a small card in the page's colours, above the item it is declared in. Every
// page declares one of these in place of Qt's attached ToolTip, whose look comes from Qt's own
// style. A declared tooltip takes the item it sits in as its parent, so
//     KitToolTip { visible: root.hovered; text: root.help }
// inside a control is all a page writes.
T.ToolTip {
    id: root

    x: parent ? Math.round((parent.width - implicitWidth) / 2) : 0
    y: -implicitHeight - 4
    implicitWidth: Math.min(implicitContentWidth + leftPadding + rightPadding, 320)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    margins: 6
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    delay: 600
    timeout: 8000
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent
    font.pixelSize: 11

    contentItem: Text {
        text: root.text
        font: root.font
        wrapMode: Text.Wrap
        color: QuilloPalette.primaryText
    }
    background: Rectangle {
        radius: 6
        color: QuilloPalette.dark ? Qt.lighter(QuilloPalette.window, 1.25) : QuilloPalette.field
        border.width: 1
        border.color: QuilloPalette.outline
    }
}
