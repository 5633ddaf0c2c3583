import QtQuick
import QtQuick.Layouts
import QuilloKit
import Ombrel

// Veilo's settings page: where to mask, the week's numbers, how the clipboard is treated.
ColumnLayout {
    id: root
    property Guardian guardian
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null

    Layout.fillWidth: true
    spacing: 14

    Text {
        text: qsTr("Settings")
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: QuilloPalette.primaryText
    }
    OpenAtLoginToggle {
        quilloSuite: root.quilloSuite
        quilloApp: root.quilloApp
    }
    Divider {}
    Text {
        text: qsTr("Mask secrets when you paste into")
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: QuilloPalette.primaryText
    }
    SettingRow {
        title: qsTr("AI chat apps")
        note: PanelTexts.aiAppsNote
        checked: root.guardian ? root.guardian.guardsAIApps : false
        onToggled: on => root.guardian.guardsAIApps = on
    }
    SettingRow {
        title: qsTr("AI sites in browsers")
        note: PanelTexts.aiSitesNote
        checked: root.guardian ? root.guardian.guardsAISites : false
        onToggled: on => root.guardian.guardsAISites = on
    }
    SettingRow {
        title: qsTr("Terminals")
        note: PanelTexts.terminalsNote
        checked: root.guardian ? root.guardian.guardsTerminals : false
        onToggled: on => root.guardian.guardsTerminals = on
    }
    SettingRow {
        title: qsTr("Code editors")
        note: PanelTexts.editorsNote
        checked: root.guardian ? root.guardian.guardsEditors : false
        onToggled: on => root.guardian.guardsEditors = on
    }
    Divider {}
    ShareStatsRow {
        quilloApp: root.quilloApp
        // Read through the total, so the row follows every new count.
        content: root.guardian ? (root.guardian.stats.total, PanelTexts.weekly(root.guardian.stats)) : undefined
    }
    Divider {}
    SymbolLabel {
        Layout.fillWidth: true
        wraps: true
        symbol: "lock"
        text: qsTr("Veilo reads the clipboard only when you paste in one of these apps (Ctrl+V, or Ctrl+Shift+V in a terminal), and masks it on this computer. Nothing you paste is saved or sent anywhere. Edit → Paste, right-click Paste and middle-click pastes aren't covered.")
    }
}
