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

    // The page shown follows the suite's route from the suite's change signal rather than through
    // bindings: making a page can itself make the suite announce a change (a tool's view starting
    // up), which a binding would take for a loop.
    property int routeKind: Suite.Hub
    property ToolModule routeTool: null
    readonly property string selectedId: suite.selectedId

    function followRoute() {
        const kind = suite.routeKind
        const tool = suite.routeTool
        const page = pageFor(kind, tool)
        if (loader.sourceComponent === page && routeKind === kind && routeTool === tool)
            return
        // Another tool's page is a new page; a tool page is never made, nor left showing,
        // without its tool.
        if (loader.sourceComponent === page && routeTool !== tool)
            loader.sourceComponent = null
        if (tool)
            routeTool = tool
        routeKind = kind
        loader.sourceComponent = page
        routeTool = tool
    }
    Connections {
        target: root.suite
        function onChanged() { root.followRoute() }
    }
    Component.onCompleted: followRoute()

    // A new page came in; a row the keys selected wants to be seen.
    signal pageChanged()
    signal revealRequested(Item item)

    onSelectedIdChanged: {
        const row = root.findNamed(loader.item, "toolRow:" + selectedId)
        if (row)
            root.revealRequested(row)
    }
    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = root.findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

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
        property real offset: 0
        onLoaded: {
            root.pageChanged()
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
