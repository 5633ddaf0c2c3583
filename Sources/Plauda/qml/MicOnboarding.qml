import QtQuick
import QtQuick.Layouts
import QuilloKit
import Plauda

// First use: what Tappora does with the microphone, and the button that asks for it.
ColumnLayout {
    id: root
    required property PlaudaPanel panel

    objectName: "micOnboarding"
    Layout.fillWidth: true
    spacing: 12

    Text {
        text: qsTr("Allow the microphone")
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: QuilloPalette.primaryText
    }
    Caption {
        font.pixelSize: 12
        text: qsTr("Tappora listens for two or three claps or finger snaps in a row, then runs the action you picked. It checks loudness and an on-device sound classifier. Nothing is recorded, saved or sent.")
    }
    Caption {
        font.pixelSize: 12
        text: qsTr("Your desktop may show a microphone indicator while Tappora listens.")
    }
    PrimaryButton {
        text: qsTr("Allow Microphone")
        onClicked: root.panel.requestMicAccess()
    }
}
