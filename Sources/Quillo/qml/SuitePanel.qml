import QtQuick
import QuilloKit
import Quillo

// The panel's content: one of three pages by the suite's route, 340 wide, each new page fading
// in from 14 to the side over 0.2 s (at once when the desktop turns animations off).
Item {
    id: root
    required property Suite suite
    required property QuilloAppContext quilloApp
    property OlderApps older: null
    property bool reduceMotion: false

    width: 340
    implicitWidth: 340
    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    height: implicitHeight

    readonly property int routeKind: suite.routeKind
    readonly property ToolModule routeTool: suite.routeTool

    Component {
        id: homePage
        HomeView { suite: root.suite; quilloApp: root.quilloApp; older: root.older }
    }
    Component {
        id: settingsPage
        SuiteSettingsView { suite: root.suite; quilloApp: root.quilloApp; older: root.older }
    }
    Component {
        id: toolPage
        ToolPage { suite: root.suite; quilloApp: root.quilloApp; tool: root.routeTool }
    }

    function pageFor(kind, tool) {
        if (kind === Suite.Settings)
            return settingsPage
        if (kind === Suite.Tool && tool)
            return toolPage
        return homePage
    }

    Loader {
        id: loader
        width: root.width
        sourceComponent: root.pageFor(root.routeKind, root.routeTool)
        property real offset: 0
        onLoaded: {
            if (root.reduceMotion)
                return
            // Home slides in from the left; settings and tool pages from the right.
            offset = sourceComponent === homePage ? -14 : 14
            slide.restart()
        }
        x: offset
        ParallelAnimation {
            id: slide
            NumberAnimation { target: loader; property: "offset"; to: 0; duration: 200; easing.type: Easing.OutQuad }
            NumberAnimation { target: loader.item; property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutQuad }
        }
    }
}
