import QtQuick
import QtQuick.Layouts
import QuilloKit
import Ombrel

// Whether pastes are guarded now, and into which kinds of app; the stand-alone app's pause switch.
RowLayout {
    id: root
    property Guardian guardian
    property SuiteContext quilloSuite: null

    readonly property bool active: guardian !== null && !guardian.isPaused && guardian.accessibilityGranted
                                   && guardian.access === Guardian.Allowed && guardian.pasteKeyProblem === ""

    Layout.fillWidth: true
    spacing: 10

    Rectangle {
        width: 8
        height: 8
        radius: 4
        color: root.active ? QuilloPalette.blue
                           : Qt.rgba(QuilloPalette.secondaryText.r, QuilloPalette.secondaryText.g, QuilloPalette.secondaryText.b, 0.5)
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1
        Text {
            text: !root.guardian ? "" : root.guardian.isPaused ? qsTr("Paused")
                  : root.active ? qsTr("Guarding pastes") : qsTr("Not guarding yet")
            font.pixelSize: 12
            font.weight: Font.Medium
            color: QuilloPalette.primaryText
        }
        Text {
            Layout.fillWidth: true
            text: !root.guardian ? "" : root.guardian.isPaused ? qsTr("Pastes go through as copied.")
                  : root.guardian.pasteKeyProblem !== "" ? qsTr("No key of this keyboard layout types V, so pastes go through unmasked.")
                  : PanelTexts.targetsSummary(root.guardian.guardsAIApps, root.guardian.guardsAISites,
                                              root.guardian.guardsTerminals, root.guardian.guardsEditors)
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
            wrapMode: root.guardian && root.guardian.pasteKeyProblem !== "" ? Text.Wrap : Text.NoWrap
            elide: Text.ElideRight
            maximumLineCount: root.guardian && root.guardian.pasteKeyProblem !== "" ? 2 : 1
        }
    }
    MiniSwitch {
        visible: root.quilloSuite === null
        text: qsTr("Guard pastes")
        checked: root.guardian ? !root.guardian.isPaused : false
        onToggled: {
            root.guardian.isPaused = !checked
            checked = Qt.binding(() => root.guardian ? !root.guardian.isPaused : false)
        }
    }
}
