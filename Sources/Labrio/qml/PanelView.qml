import QtQuick
import QtQuick.Layouts
import QuilloKit
import Labrio

// Labrio's panel: the header, then the settings page while its button is on, else the page that
// says the screenshot folder cannot be read, else the status, the latest renames and the note on
// the last screenshot kept under its own name. The suite hands it the tool; the stand-alone app,
// which has no tool, hands it the engine. Each time it comes on screen the engine is asked to
// watch (it does nothing when it already does).
ColumnLayout {
    id: root
    property LabrioTool tool: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    property ShotEngine engine: tool ? tool.engine : null
    property bool showingSettings: false

    objectName: "labrioPanel"
    readonly property bool onScreen: Window.window !== null && Window.window.visible

    width: 340
    spacing: 0

    onOnScreenChanged: if (onScreen && engine) engine.start()
    Component.onCompleted: if (onScreen && engine) engine.start()

    PanelHeader {
        quilloSuite: root.quilloSuite
        quilloApp: root.quilloApp
        showsSettings: true
        showingSettings: root.showingSettings
        onSettingsToggled: root.showingSettings = !root.showingSettings
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: QuilloPalette.divider
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 0
        SettingsView {
            visible: root.showingSettings
            engine: root.engine
            quilloSuite: root.quilloSuite
            quilloApp: root.quilloApp
        }
        // Escape closes the settings, as Done does in the other tools' (the header's Escape waits meanwhile).
        Shortcut { sequence: "Escape"; enabled: root.showingSettings; onActivated: root.showingSettings = false }
        NoAccessView {
            visible: !root.showingSettings && root.engine !== null && root.engine.status === ShotEngine.NoAccess
            engine: root.engine
        }
        MainView {
            visible: !root.showingSettings && root.engine !== null && root.engine.status !== ShotEngine.NoAccess
            engine: root.engine
            quilloSuite: root.quilloSuite
        }
    }
}
