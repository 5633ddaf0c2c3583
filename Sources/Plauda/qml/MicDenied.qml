import QtQuick
import QtQuick.Layouts
import QuilloKit
import Plauda

// Microphone refused: nothing else of the tool shows until it is allowed. The button opens the
// desktop's sound settings, and is not there when the desktop has none.
ColumnLayout {
    id: root
    property string hostName
    property SoundSettingsLink soundSettings: null
    readonly property string settingsName: soundSettings ? soundSettings.name : ""

    objectName: "micDenied"
    Layout.fillWidth: true
    spacing: 12

    RowLayout {
        spacing: 6
        SymbolIcon { symbol: "mic.slash.fill"; size: 14; color: QuilloPalette.primaryText }
        Text {
            text: qsTr("Microphone access is off")
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
    }
    Caption {
        font.pixelSize: 12
        text: qsTr("Tappora can't hear claps. Let %1 use the microphone in your desktop's privacy or sound settings, then open this panel again.").arg(root.hostName)
    }
    PrimaryButton {
        objectName: "openSoundSettings"
        visible: root.settingsName !== ""
        text: qsTr("Open %1").arg(root.settingsName)
        onClicked: root.soundSettings.open()
    }
}
