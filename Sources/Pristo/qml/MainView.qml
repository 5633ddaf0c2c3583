import QtQuick
import QtQuick.Layouts
import QuilloKit
import Pristo

// The panel's main view: the access row when the clipboard cannot be read, the status row, and
// the last clean or what Pristo does when nothing was cleaned yet.
ColumnLayout {
    id: root
    property ClipboardWatcher watcher: null
    property SuiteContext quilloSuite: null

    readonly property bool hasLast: watcher !== null && watcher.hasLast

    Layout.fillWidth: true
    spacing: 14

    AccessRow {
        objectName: "accessRow"
        visible: root.watcher !== null && root.watcher.access !== ClipboardWatcher.Allowed
        watcher: root.watcher
    }
    StatusRow {
        watcher: root.watcher
        quilloSuite: root.quilloSuite
    }
    LastCleanView {
        visible: root.hasLast
        watcher: root.watcher
    }
    ColumnLayout {
        objectName: "emptyState"
        visible: !root.hasLast
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        spacing: 6
        Text {
            text: qsTr("Nothing cleaned yet")
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Copy part of a Claude Code, Codex or Gemini CLI answer in your terminal, then paste it anywhere. Pristo removes the margin, the padding and the line breaks the terminal added. Answers copied from ChatGPT or Claude lose their ** and ###, links lose their tracking, and commands lose their curly quotes.")
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: QuilloPalette.secondaryText
        }
    }
}
