import QtQuick
import QtQuick.Layouts
import QuilloKit
import Kadrix

// Kadrix's panel: the header, then the settings while they are open, else the page for a folder
// that cannot be read, else the latest screenshot and the numbered grid of recent ones. The suite
// hands it the tool; the stand-alone app hands it the engine. While on screen it starts the
// store, re-checks the list and asks every two seconds whether keys can be typed.
ColumnLayout {
    id: root
    property KadrixTool tool: null
    property KadrixEngine engine: tool ? tool.engine : null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    property bool showingSettings: false

    objectName: "kadrixPanel"
    readonly property bool onScreen: Window.window !== null && Window.window.visible
    readonly property ScreenshotStore store: engine ? engine.store : null

    width: 340
    spacing: 0

    function appeared() {
        if (!root.engine)
            return
        root.store.start()
        root.store.refresh()
        root.engine.paster.refreshTrust()
    }
    onOnScreenChanged: if (onScreen) appeared()
    Component.onCompleted: if (onScreen) appeared()

    Timer {
        interval: 2000
        repeat: true
        running: root.onScreen && root.engine !== null
        onTriggered: root.engine.paster.refreshTrust()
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
            engine: root.engine
            quilloSuite: root.quilloSuite
            quilloApp: root.quilloApp
            onDone: root.showingSettings = false
        }
        NoAccessView {
            visible: !root.showingSettings && root.store !== null && root.store.status === ScreenshotStore.NoAccess
            engine: root.engine
            quilloApp: root.quilloApp
            quilloSuite: root.quilloSuite
        }
        MainView {
            visible: !root.showingSettings && root.store !== null && root.store.status !== ScreenshotStore.NoAccess
            engine: root.engine
        }
    }
}
