import QtQuick
import QtQuick.Layouts
import QuilloKit
import Pristo

// Pristo's panel: the header, then either whether copies are being cleaned with the last clean
// and the way to put its original back, or the settings. The suite hands it the tool; the
// stand-alone app, which has no tool, hands it the watcher. Each time it comes on screen it asks
// again whether the clipboard can be read.
ColumnLayout {
    id: root
    property PristoTool tool: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    property ClipboardWatcher watcher: tool ? tool.watcher : null
    property bool showingSettings: false

    objectName: "pristoPanel"
    readonly property bool onScreen: Window.window !== null && Window.window.visible

    width: 340
    spacing: 0

    onOnScreenChanged: if (onScreen && watcher) watcher.refreshAccess()
    Component.onCompleted: if (onScreen && watcher) watcher.refreshAccess()

    PanelHeader {
        quilloSuite: root.quilloSuite
        quilloApp: root.quilloApp
        showsSettings: true
        showingSettings: root.showingSettings
        onSettingsToggled: root.showingSettings = !root.showingSettings
    }
    Divider {}

    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 0
        SettingsView {
            visible: root.showingSettings
            watcher: root.watcher
            quilloSuite: root.quilloSuite
            quilloApp: root.quilloApp
            onDone: root.showingSettings = false
        }
        MainView {
            visible: !root.showingSettings && root.watcher !== null
            watcher: root.watcher
            quilloSuite: root.quilloSuite
        }
    }
}
