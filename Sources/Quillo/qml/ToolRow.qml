import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import QuilloKit
import Quillo

// The row of a tool that is on: tile, name and live status, its quick action, a chevron.
Item {
    id: root
    property Suite suite
    property ToolModule tool

    readonly property bool attention: tool.isRunning && tool.needsAttention
    readonly property bool highlighted: hover.hovered || root.suite.selectedId === tool.id

    objectName: "toolRow:" + tool.id
    Layout.fillWidth: true
    implicitHeight: 42

    RowHighlight { anchors.fill: parent; on: root.highlighted }
    HoverHandler { id: hover }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        T.AbstractButton {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Accessible.name: root.tool.app.name + ", " + root.tool.status
            Accessible.description: qsTr("Opens %1").arg(root.tool.app.name)
            onClicked: root.suite.openTool(root.tool.id)
            contentItem: RowLayout {
                spacing: 10
                ToolTile {
                    symbol: root.tool.app.symbol
                    style: root.tool.isRunning ? ToolTile.Soft : ToolTile.Muted
                    attention: root.attention
                    size: 26
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Text {
                        text: root.tool.app.name
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: QuilloPalette.primaryText
                    }
                    Text {
                        Layout.fillWidth: true
                        text: root.tool.isRunning ? root.tool.status : root.tool.tagline
                        font.pointSize: 8.625
                        color: root.attention ? QuilloPalette.amber : QuilloPalette.secondaryText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
        QuickButton {
            visible: root.tool.isRunning && root.tool.hasQuickAction
            text: root.tool.quickActionTitle
            help: root.tool.quickActionHelp
            onClicked: root.tool.performQuickAction()
        }
        Chevron { onClicked: root.suite.openTool(root.tool.id) }
    }
}
