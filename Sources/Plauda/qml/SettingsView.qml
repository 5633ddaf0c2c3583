import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Plauda

// The settings page: open at login (only outside the suite), the two pauses, the week's numbers
// and what is done with the sound.
ColumnLayout {
    id: root
    required property PlaudaPanel panel
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null

    objectName: "settingsView"
    Layout.fillWidth: true
    spacing: 14

    component Setting: ColumnLayout {
        id: setting
        property string title
        property string note
        property bool checked
        signal toggled(bool on)
        Layout.fillWidth: true
        spacing: 4
        MiniSwitch {
            showsLabel: true
            text: setting.title
            checked: setting.checked
            onToggled: {
                setting.toggled(checked)
                checked = Qt.binding(() => setting.checked)
            }
        }
        Caption { Layout.leftMargin: 34; text: setting.note }
    }

    Text {
        objectName: "settingsTitle"
        text: qsTr("Settings")
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: QuilloPalette.primaryText
    }
    OpenAtLoginToggle { objectName: "loginToggle"; quilloSuite: root.quilloSuite; quilloApp: root.quilloApp }
    Rectangle { objectName: "divider"; Layout.fillWidth: true; implicitHeight: 1; color: QuilloPalette.divider }
    Setting {
        title: qsTr("Pause while a call is using the mic")
        note: qsTr("When Zoom, a browser or any other app has the microphone open, Tappora closes its own and waits.")
        checked: root.panel.pausesDuringCalls
        onToggled: on => root.panel.pausesDuringCalls = on
    }
    Setting {
        title: qsTr("Pause when the screen is locked or asleep")
        note: qsTr("Nobody's at the desk, so nothing should fire.")
        checked: root.panel.pausesWhenLocked
        onToggled: on => root.panel.pausesWhenLocked = on
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: QuilloPalette.divider }
    ShareStatsRow { quilloApp: root.quilloApp; content: root.panel.weekCard }
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        SymbolIcon { Layout.alignment: Qt.AlignTop; symbol: "lock"; size: 11; color: QuilloPalette.secondaryText }
        Caption { text: qsTr("Tappora checks loudness 100 times a second and asks an on-device sound classifier whether it heard a snap or a clap. Audio is dropped as soon as it's checked: never recorded, saved or sent.") }
    }
}
