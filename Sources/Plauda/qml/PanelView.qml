import QtQuick
import QtQuick.Layouts
import QuilloKit
import Plauda

// Tappora's panel: the header, then the settings page while its button is on, else the page the
// microphone access picks (first use, refused, or the listening page). The suite hands it the
// tool; the stand-alone app, which has no tool, hands it the engine. What each page says is
// decided by PlaudaPanel; these files only lay it out.
ColumnLayout {
    id: root
    property PlaudaTool tool: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    property CueEngine engine: tool ? tool.engine : null
    property SoundSettingsLink soundSettings: tool ? tool.soundSettings : null
    property bool showingSettings: false
    readonly property bool onScreen: Window.window !== null && Window.window.visible

    objectName: "plaudaPanel"
    width: 340
    spacing: 0

    PlaudaPanel {
        id: plauda
        engine: root.engine
    }
    onOnScreenChanged: if (onScreen) plauda.refresh()
    Component.onCompleted: if (onScreen) plauda.refresh()

    PanelHeader {
        quilloSuite: root.quilloSuite
        quilloApp: root.quilloApp
        showsSettings: true
        showingSettings: root.showingSettings
        onSettingsToggled: root.showingSettings = !root.showingSettings
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: QuilloPalette.divider }

    Item {
        Layout.fillWidth: true
        implicitHeight: page.implicitHeight + 32
        ColumnLayout {
            id: page
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 0

            SettingsView {
                visible: root.showingSettings
                panel: plauda
                quilloSuite: root.quilloSuite
                quilloApp: root.quilloApp
            }
            // Escape closes the settings, as Done does in the other tools' (the header's Escape waits meanwhile).
            Shortcut { sequence: "Escape"; enabled: root.showingSettings; onActivated: root.showingSettings = false }
            MicOnboarding {
                visible: !root.showingSettings && plauda.page === PlaudaPanel.Onboarding
                panel: plauda
            }
            MicDenied {
                visible: !root.showingSettings && plauda.page === PlaudaPanel.Denied
                hostName: root.quilloApp ? root.quilloApp.app.name : "Quillo"
                soundSettings: root.soundSettings
            }
            ListeningView {
                visible: !root.showingSettings && plauda.page === PlaudaPanel.Listening
                panel: plauda
                inSuite: root.quilloSuite !== null
            }
        }
    }
}
