import QtQuick
import QtQuick.Layouts
import QuilloKit
import Ombrel

// Veilo's panel: the header, then the main page or the settings page. The suite hands it the
// tool; the stand-alone app, which has no tool, hands it the engine.
ColumnLayout {
    id: root
    property OmbrelTool tool: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    property Guardian guardian: tool ? tool.guardian : null
    property bool showingSettings: false
    // When the relative times of the recent pastes are told from.
    property date now: new Date()

    readonly property bool onScreen: Window.window !== null && Window.window.visible
    readonly property string hostName: Qt.application.name !== "" ? Qt.application.name : "Quillo"

    width: 340
    spacing: 0

    function refresh() {
        if (!guardian)
            return
        guardian.refreshAccessibility()
        guardian.refreshAccess()
        guardian.rollDayIfNeeded()
        now = new Date()
    }
    onOnScreenChanged: if (onScreen) refresh()
    onShowingSettingsChanged: if (onScreen) refresh()
    Component.onCompleted: if (onScreen) refresh()

    Connections {
        target: root.guardian
        function onChanged() { root.now = new Date() }
    }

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
            guardian: root.guardian
            quilloSuite: root.quilloSuite
            quilloApp: root.quilloApp
        }
        // Escape closes the settings, as Done does in the other tools' (the header's Escape waits meanwhile).
        Shortcut { sequence: "Escape"; enabled: root.showingSettings; onActivated: root.showingSettings = false }
        MainView {
            visible: !root.showingSettings
            guardian: root.guardian
            quilloSuite: root.quilloSuite
            hostName: root.hostName
            now: root.now
        }
    }
}
