import QtQuick
import QtQuick.Layouts
import QuilloKit
import Quillo

// One tool's page: its own panel while it runs, else what it does and a way to turn it on. The
// tool's views get the suite's context for it, which is how they know they run in the suite.
Item {
    id: root
    property Suite suite
    property QuilloAppContext quilloApp
    property ToolModule tool

    readonly property SuiteContext context: suite.contextFor(tool)
    // Follows the tool's change signal rather than a binding: the panel it loads may make the tool
    // announce a change while it starts, which a binding would take for a loop.
    property bool showsPanel: false
    function followTool() {
        const running = tool !== null && tool.isRunning
        if (showsPanel !== running)
            showsPanel = running
    }
    onToolChanged: followTool()
    Connections {
        target: root.tool
        function onChanged() { root.followTool() }
    }
    Component.onCompleted: followTool()

    width: 340
    implicitHeight: showsPanel ? (panelLoader.item ? panelLoader.item.implicitHeight : header.implicitHeight)
                               : offView.implicitHeight

    ToolOffView {
        id: offView
        visible: !root.showsPanel
        width: parent.width
        suite: root.suite
        tool: root.tool
        quilloSuite: root.context
        quilloApp: root.quilloApp
    }

    // A tool without a panel of its own still gets its header (back and switch).
    ColumnLayout {
        id: header
        visible: root.showsPanel && root.tool.panel.toString() === ""
        width: parent.width
        spacing: 0
        PanelHeader { quilloSuite: root.context; quilloApp: root.quilloApp }
    }

    Loader {
        id: panelLoader
        width: parent.width
        active: root.showsPanel && root.tool.panel.toString() !== ""
        onActiveChanged: load()
        Component.onCompleted: load()
        function load() {
            if (active)
                setSource(root.tool.panel, { tool: root.tool, quilloSuite: root.context, quilloApp: root.quilloApp })
        }
    }
}
