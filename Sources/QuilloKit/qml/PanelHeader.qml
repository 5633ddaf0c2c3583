import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit

// The header row of every tool panel. On a suite tool page (quilloSuite set): back button, tile,
// name and the tool's switch. In a stand-alone app: the app's symbol, name and a quit button.
RowLayout {
    id: root
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    property bool showingSettings: false
    property bool showsSettings: false
    signal settingsToggled()

    readonly property string name: quilloSuite ? quilloSuite.tool.name : (quilloApp ? quilloApp.app.name : "")

    spacing: 8
    Layout.fillWidth: true
    Layout.leftMargin: 16
    Layout.rightMargin: 16
    Layout.topMargin: 12
    Layout.bottomMargin: 12

    PlainIconButton {
        visible: root.quilloSuite !== null
        symbol: "chevron.left"
        symbolSize: 13
        frameSize: 22
        help: qsTr("All tools (Ctrl+[)")
        Accessible.name: qsTr("Back to all tools")
        onClicked: root.quilloSuite.back()
    }
    Shortcut {
        enabled: root.quilloSuite !== null && root.visible
        sequence: "Ctrl+["
        onActivated: root.quilloSuite.back()
    }
    // Escape goes back too, except while the tool's settings show: there it is their Done.
    Shortcut {
        enabled: root.quilloSuite !== null && root.visible && !root.showingSettings
        sequence: "Escape"
        onActivated: root.quilloSuite.back()
    }
    ToolTile {
        visible: root.quilloSuite !== null
        symbol: root.quilloSuite ? root.quilloSuite.tool.symbol : "circle"
        style: root.quilloSuite && root.quilloSuite.isOn && root.quilloSuite.isAvailable ? ToolTile.Solid : ToolTile.Muted
        size: 22
    }
    Text {
        visible: root.quilloSuite !== null
        text: root.name
        font: QuilloFont.display(16, 600)
        color: QuilloPalette.primaryText
    }
    SymbolIcon {
        visible: root.quilloSuite === null
        symbol: root.quilloApp ? root.quilloApp.app.symbol : "circle"
        size: 15
        color: QuilloPalette.quillo
    }
    Text {
        visible: root.quilloSuite === null
        text: root.name
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: QuilloPalette.primaryText
    }
    Item { Layout.fillWidth: true }
    MiniSwitch {
        visible: root.quilloSuite !== null
        text: qsTr("%1 on").arg(root.name)
        checked: root.quilloSuite ? root.quilloSuite.isOn : false
        enabled: root.quilloSuite ? root.quilloSuite.isAvailable : false
        help: checked ? qsTr("Turn %1 off").arg(root.name) : qsTr("Turn %1 on").arg(root.name)
        onToggled: {
            root.quilloSuite.isOn = checked
            checked = Qt.binding(() => root.quilloSuite ? root.quilloSuite.isOn : false)
        }
    }
    PlainIconButton {
        visible: root.showsSettings
        symbol: root.showingSettings ? "xmark" : "gearshape"
        symbolSize: 14
        frameSize: 24
        help: root.showingSettings ? qsTr("Close settings") : qsTr("%1 settings").arg(root.name)
        Accessible.name: help
        onClicked: root.settingsToggled()
    }
    PlainIconButton {
        visible: root.quilloSuite === null
        symbol: "power"
        symbolSize: 14
        frameSize: 20
        help: qsTr("Quit %1").arg(root.name)
        Accessible.name: help
        onClicked: root.quilloApp.quit()
    }
}
