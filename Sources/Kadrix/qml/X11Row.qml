import QtQuick
import QtQuick.Layouts
import QuilloKit
import Kadrix

// Shown when keys cannot be typed into other apps here. Only an X11 session allows it, and no
// setting turns it on, so the card has no button.
Rectangle {
    id: root
    property KadrixEngine engine: null

    objectName: "x11Card"
    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 24
    radius: 6
    color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.05)
    border.width: 1
    border.color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.12)

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8
        RowLayout {
            spacing: 6
            SymbolIcon { symbol: "hand.raised.fill"; size: 12; color: QuilloPalette.primaryText }
            Text {
                text: qsTr("Needs an X11 session to paste")
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: QuilloPalette.primaryText
            }
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Kadrix presses Ctrl+V for you only in an X11 session (or XWayland). Here, shortcuts copy the screenshot and you press Ctrl+V yourself.")
            wrapMode: Text.Wrap
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
}
