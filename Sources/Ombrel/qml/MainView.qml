import QtQuick
import QtQuick.Layouts
import QuilloKit
import Ombrel

// The main page: what stops the masking, the status, the recent pastes, the shortcut.
ColumnLayout {
    id: root
    property Guardian guardian
    property SuiteContext quilloSuite: null
    property string hostName
    property date now: new Date()

    Layout.fillWidth: true
    spacing: 14

    PermissionRow {
        visible: root.guardian !== null && !root.guardian.accessibilityGranted
        hostName: root.hostName
    }
    ClipboardAccessRow {
        visible: root.guardian !== null && root.guardian.accessibilityGranted && root.guardian.access !== Guardian.Allowed
        guardian: root.guardian
        hostName: root.hostName
    }
    StatusRow {
        guardian: root.guardian
        quilloSuite: root.quilloSuite
    }
    Divider {}
    ColumnLayout {
        visible: root.guardian !== null && root.guardian.recent.length === 0
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: root.guardian ? PanelTexts.emptyTitle(root.guardian.secretsToday) : ""
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("When you paste with Ctrl+V in ChatGPT, Claude or an AI site, or with Ctrl+Shift+V in a terminal, Veilo swaps the API keys, passwords and tokens in what you paste for ••••••••. Key names and structure stay, so the AI still reads your config. Your clipboard keeps the original.")
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: QuilloPalette.secondaryText
        }
    }
    RecentList {
        visible: root.guardian !== null && root.guardian.recent.length > 0
        guardian: root.guardian
        now: root.now
    }
    SymbolLabel {
        symbol: "keyboard"
        text: qsTr("Ctrl+Alt+Super+V pastes the original once.")
    }
}
