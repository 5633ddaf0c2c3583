import QtQuick
import QtQuick.Layouts
import QuilloKit
import Tabulo

// Tabulo's panel: the header, the folder being tidied, and the clean view, the settings, or what
// to do when the folder cannot be read. The suite hands it the tool; the stand-alone app, which
// has no tool, hands it the cleaner.
ColumnLayout {
    id: root
    property TabuloTool tool: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    property DesktopCleaner cleaner: tool ? tool.cleaner : null
    property bool showingSettings: false

    readonly property bool onScreen: Window.window !== null && Window.window.visible

    width: 340
    spacing: 0

    // Coming on screen, the folder is looked at again.
    onOnScreenChanged: if (onScreen && cleaner) cleaner.rescan()
    Component.onCompleted: if (onScreen && cleaner) cleaner.rescan()

    SourceModel { id: sourceModel; cleaner: root.cleaner }

    PanelHeader {
        quilloSuite: root.quilloSuite
        quilloApp: root.quilloApp
        showsSettings: true
        showingSettings: root.showingSettings
        onSettingsToggled: root.showingSettings = !root.showingSettings
    }
    Divider {}
    SourceBar {
        visible: !root.showingSettings
        source: sourceModel
    }
    Divider { visible: !root.showingSettings }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 0
        SettingsView {
            visible: root.showingSettings
            cleaner: root.cleaner
            source: sourceModel
            quilloSuite: root.quilloSuite
            quilloApp: root.quilloApp
        }
        // Escape closes the settings, as Done does in the other tools' (the header's Escape waits meanwhile).
        Shortcut { sequence: "Escape"; enabled: root.showingSettings; onActivated: root.showingSettings = false }
        NoAccessView {
            visible: !root.showingSettings && sourceModel.noAccess
            source: sourceModel
        }
        CleanView {
            visible: !root.showingSettings && root.cleaner !== null && !sourceModel.noAccess
            cleaner: root.cleaner
        }
    }
}
