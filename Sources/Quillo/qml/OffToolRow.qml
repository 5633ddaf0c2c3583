import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QuilloKit
import Quillo

// The row of a tool that is off (or on but unable to run here): what it does, or why not.
T.AbstractButton {
    id: root
    property Suite suite
    property ToolModule tool
    property bool inviting: false

    readonly property string secondLine: tool.unsupportedReason !== "" ? tool.unsupportedReason : tool.tagline

    objectName: "toolRow:" + tool.id
    Layout.fillWidth: true
    implicitHeight: 42
    hoverEnabled: true
    Accessible.name: qsTr("%1, off. ").arg(tool.app.name) + secondLine
    Accessible.description: qsTr("Opens %1 to turn it on").arg(tool.app.name)
    onClicked: suite.openTool(tool.id)

    background: RowHighlight { on: root.hovered || root.suite.selectedId === root.tool.id }
    contentItem: RowLayout {
        spacing: 10
        ToolTile {
            Layout.leftMargin: 8
            symbol: root.tool.app.symbol
            style: root.inviting && root.tool.isSupported ? ToolTile.Soft : ToolTile.Muted
            size: 26
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                text: root.tool.app.name
                font.pixelSize: 13
                font.weight: Font.Medium
                color: root.inviting ? QuilloPalette.primaryText : QuilloPalette.secondaryText
            }
            Text {
                Layout.fillWidth: true
                text: root.secondLine
                font.pointSize: 8.625
                color: QuilloPalette.secondaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        SymbolIcon {
            Layout.rightMargin: 8
            Layout.preferredWidth: 14
            symbol: "chevron.right"
            size: 10
            color: QuilloPalette.tertiaryText
        }
    }
}
