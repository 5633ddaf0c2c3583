import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit

// "Share your numbers": a summary line and a button that copies the card as a picture.
ColumnLayout {
    id: root
    property QuilloAppContext quilloApp: null
    property var content   // a ShareCardContent
    property bool copied: false

    spacing: 4
    Layout.fillWidth: true

    Timer { id: reset; interval: 2000; onTriggered: root.copied = false }

    RowLayout {
        Layout.fillWidth: true
        Text {
            text: qsTr("Share your numbers")
            font.pointSize: 8.625
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
        Item { Layout.fillWidth: true }
        QuickButton {
            text: root.copied ? qsTr("Copied") : qsTr("Copy Card")
            enabled: root.content !== undefined && !root.content.isEmpty && root.quilloApp !== null
            opacity: enabled ? 1.0 : 0.5
            help: qsTr("Copies a picture of these numbers. Paste it into a post or a chat.")
            onClicked: {
                root.copied = ShareCards.copy(root.quilloApp.app, root.content)
                reset.restart()
            }
        }
    }
    Text {
        Layout.fillWidth: true
        text: root.content !== undefined ? root.content.summary : ""
        font.pixelSize: 11
        color: QuilloPalette.secondaryText
        elide: Text.ElideRight
    }
}
