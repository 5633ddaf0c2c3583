import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Kadrix

// Every screenshot but the newest, four to a row; the cells of positions 2 to 9 carry the digit
// of the shortcut that pastes them. A click copies.
ColumnLayout {
    id: root
    property KadrixEngine engine: null
    property var entries: []
    readonly property ScreenshotStore store: engine ? engine.store : null
    // Four equal columns with 8 between them: known before the grid lays out, so its rows get
    // their height from the start.
    readonly property real cellWidth: Math.max(10, (width - 3 * 8) / 4)

    Layout.fillWidth: true
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        Text {
            text: qsTr("Recent")
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
        Item { Layout.fillWidth: true }
        Text {
            text: root.engine ? qsTr("%1number pastes it").arg(root.engine.hotKeys.symbol) : ""
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
    Grid {
        objectName: "recentGrid"
        Layout.fillWidth: true
        columns: 4
        columnSpacing: 8
        rowSpacing: 8
        Repeater {
            model: root.entries
            delegate: Thumb {
                id: cell
                required property var modelData
                required property int index
                readonly property int position: index + 2
                objectName: "recentCell"
                width: root.cellWidth
                height: root.cellWidth / aspect
                store: root.store
                entryId: modelData.id
                aspect: 1.5
                KitToolTip {
                    visible: cellArea.containsMouse
                    text: modelData.fileName + qsTr(". Click to copy.")
                    delay: 600
                }
                MouseArea {
                    id: cellArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.engine.copyEntry(cell.modelData.id)
                }
                Rectangle {
                    objectName: "badge"
                    visible: cell.position < 10
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    anchors.margins: 3
                    width: Math.max(16, digit.implicitWidth + 6)
                    height: 16
                    radius: 4
                    color: Qt.rgba(0, 0, 0, 0.7)
                    Text {
                        id: digit
                        anchors.centerIn: parent
                        text: cell.position
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        font.family: "monospace"
                        color: "white"
                    }
                }
            }
        }
    }
}
