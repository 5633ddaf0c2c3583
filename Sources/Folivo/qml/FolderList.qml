import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import QuilloKit
import Folivo

// The folders indexed, with their icons and names; in full form each can be removed and more
// added.
Rectangle {
    id: root
    property FolivoPanelModel panel: null
    property bool compact: false

    Layout.fillWidth: true
    implicitHeight: rows.implicitHeight
    radius: 8
    // A faint card: half the strength of the quaternary fill.
    color: Qt.alpha(QuilloPalette.quaternaryFill, QuilloPalette.quaternaryFill.a / 2)

    ColumnLayout {
        id: rows
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0
        Repeater {
            objectName: "folders"
            model: root.panel ? root.panel.folders : []
            delegate: ColumnLayout {
                id: entry
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 0
                Divider {
                    visible: entry.index > 0
                    indent: 34
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    Layout.topMargin: 6
                    Layout.bottomMargin: 6
                    spacing: 8
                    Item {
                        implicitWidth: 18
                        implicitHeight: 16
                        SymbolIcon {
                            anchors.centerIn: parent
                            symbol: entry.modelData.icon
                            size: 14
                            color: QuilloPalette.quillo
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: entry.modelData.name
                        font.pixelSize: 13
                        color: QuilloPalette.primaryText
                        elide: Text.ElideMiddle
                        HoverHandler { id: nameHover }
                        KitToolTip {
                            visible: nameHover.hovered
                            text: entry.modelData.folder
                            delay: 600
                        }
                    }
                    PlainIconButton {
                        visible: !root.compact
                        objectName: "remove"
                        symbol: "minus.circle"
                        symbolSize: 13
                        frameSize: 18
                        help: qsTr("Stop indexing this folder")
                        Accessible.name: help
                        onClicked: root.panel.removeFolder(entry.modelData.folder)
                    }
                }
            }
        }
        Divider { visible: !root.compact && (root.panel ? root.panel.folders.length > 0 : false) }
        T.AbstractButton {
            id: add
            objectName: "addFolder"
            visible: !root.compact
            Layout.fillWidth: true
            implicitHeight: addRow.implicitHeight + 14
            text: qsTr("Add Folder…")
            contentItem: Item {}
            background: RowLayout {
                id: addRow
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 6
                SymbolIcon { symbol: "plus"; size: 12; color: QuilloPalette.quillo }
                Text {
                    Layout.fillWidth: true
                    text: add.text
                    font.pixelSize: 13
                    color: QuilloPalette.blue
                }
            }
            // The dialog runs once the click is over.
            onClicked: Qt.callLater(() => root.panel.addFolder())
        }
    }
}
