import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Pristo

// Pristo's settings: open at login (stand-alone only), the seven switches of the cleaner, the
// numbers to share, the privacy note, and Done. Each switch writes straight through to the
// watcher, which stores it and uses it from the next copy on.
ColumnLayout {
    id: root
    property ClipboardWatcher watcher: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    signal done()

    readonly property string footer: {
        if (quilloSuite)
            return qsTr("%1, part of Quillo").arg(quilloSuite.tool.name)
        if (!quilloApp)
            return ""
        return qsTr("%1 by Quillo").arg(quilloApp.version !== "" ? quilloApp.app.name + " " + quilloApp.version : quilloApp.app.name)
    }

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

    SettingBlock {
        title: "Rejoin lines the terminal wrapped"
        note: "Turns a paragraph broken at the terminal's width back into one line. Code, lists and headings keep their line breaks."
        checked: root.watcher !== null && root.watcher.rejoinsWrappedLines
        onToggled: on => root.watcher.rejoinsWrappedLines = on
    }
    SettingBlock {
        title: "Also clean in code editors"
        note: "VS Code, Cursor, Windsurf and Zed, only when the copy clearly comes from Claude Code in their terminal. Code copied from the editor is left alone."
        checked: root.watcher !== null && root.watcher.cleansInEditors
        onToggled: on => root.watcher.cleansInEditors = on
    }
    SettingBlock {
        title: "Remove tracking from links"
        note: "When you copy a single link anywhere: utm_ and click IDs go, Google and Outlook redirects are unwrapped, and Amazon links shrink to /dp/ID."
        checked: root.watcher !== null && root.watcher.cleansLinks
        onToggled: on => root.watcher.cleansLinks = on
    }
    SettingBlock {
        title: "Fix commands copied from docs and chats"
        note: "Straightens curly quotes, turns \u201C\u2014\u201D back into \u201C--\u201D, removes $ prompts and invisible characters. Only when the copy starts with a command like git, npm or brew."
        checked: root.watcher !== null && root.watcher.fixesCommands
        onToggled: on => root.watcher.fixesCommands = on
    }
    SettingBlock {
        objectName: "flattenMarkdown"
        title: "Remove Markdown from AI chat answers"
        note: "Copies from the ChatGPT, Claude, Perplexity and Gemini apps lose their **, ### and [link](\u2026) marks. Rich text stays for apps that take it. Code is left alone."
        checked: root.watcher !== null && root.watcher.flattensMarkdown
        onToggled: on => root.watcher.flattensMarkdown = on
    }
    ColumnLayout {
        objectName: "markdownOptions"
        visible: root.watcher !== null && root.watcher.flattensMarkdown
        Layout.fillWidth: true
        Layout.leftMargin: 38
        spacing: 8
        SwitchRow {
            title: qsTr("Also in browsers")
            checked: root.watcher !== null && root.watcher.flattensInBrowsers
            onToggled: on => root.watcher.flattensInBrowsers = on
        }
        SwitchRow {
            title: qsTr("Replace em dashes with hyphens")
            checked: root.watcher !== null && root.watcher.replacesEmDashes
            onToggled: on => root.watcher.replacesEmDashes = on
        }
    }
    Divider {}

    ShareStatsRow {
        quilloApp: root.quilloApp
        // Named first so the row follows every new count.
        content: root.watcher ? (root.watcher.stats.total, ShareCards.weekly(root.watcher.stats, "copy", "copies", "cleaned")) : undefined
    }
    Divider {}

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        SymbolIcon { Layout.alignment: Qt.AlignTop; symbol: "lock"; size: 11; color: QuilloPalette.secondaryText }
        Text {
            Layout.fillWidth: true
            text: qsTr("Pristo reads a copy only right after you make it, to check whether it needs cleaning. The text is never saved to disk or sent anywhere.")
            wrapMode: Text.Wrap
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
    Divider {}

    RowLayout {
        Layout.fillWidth: true
        Text {
            objectName: "footer"
            text: root.footer
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
        Item { Layout.fillWidth: true }
        QuickButton {
            text: qsTr("Done")
            onClicked: root.done()
        }
        Shortcut {
            sequence: "Escape"
            enabled: root.visible
            onActivated: root.done()
        }
    }
}
