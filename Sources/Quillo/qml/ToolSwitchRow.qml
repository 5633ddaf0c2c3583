import QtQuick
import QtQuick.Layouts
import QuilloKit
import Quillo

// One tool in the settings: tile, name (and why it cannot run), and its switch.
RowLayout {
    id: root
    property Suite suite
    property ToolModule tool

    readonly property bool isOn: suite.isToolOn(tool) && suite.onCount >= 0
    Layout.fillWidth: true
    Layout.preferredHeight: 36
    spacing: 10

    ToolTile {
        symbol: root.tool.app.symbol
        style: root.isOn && root.tool.isSupported ? ToolTile.Soft : ToolTile.Muted
        size: 22
    }
    ColumnLayout {
        spacing: 0
        Text { text: root.tool.app.name; font.pointSize: 9.375; font.weight: Font.Medium; color: QuilloPalette.primaryText }
        Text {
            visible: root.tool.unsupportedReason !== ""
            text: root.tool.unsupportedReason
            font.pixelSize: 11
            color: QuilloPalette.secondaryText
        }
    }
    Item { Layout.fillWidth: true }
    MiniSwitch {
        text: qsTr("%1 on").arg(root.tool.app.name)
        checked: root.isOn
        enabled: root.tool.isSupported
        onToggled: {
            root.suite.setToolOn(root.tool, checked)
            checked = Qt.binding(() => root.isOn)
        }
    }
}
