import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Folivo

// One hit: its picture, title line and deck line. A click selects it, a double click opens it,
// and dragging it out offers the slide's picture.
Item {
    id: root
    required property SearchViewModel view
    required property string identity
    required property int number
    required property string title
    required property string deckName
    required property string marker
    required property string markerTip
    readonly property bool selected: view.model.selection === identity

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        SlideThumb {
            Layout.fillWidth: true
            Layout.preferredHeight: width * 9 / 16
            source: root.view.thumbnailSource(root.identity)
            selected: root.selected
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                objectName: "cardTitle"
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: QuilloPalette.primaryText
                elide: Text.ElideRight
            }
            RowLayout {
                spacing: 4
                Layout.fillWidth: true
                Text {
                    objectName: "cardDeck"
                    // Shrinks, cut in the middle, before the number does.
                    Layout.preferredWidth: implicitWidth
                    Layout.minimumWidth: 0
                    text: root.deckName
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: QuilloPalette.secondaryText
                    elide: Text.ElideMiddle
                }
                Text {
                    text: "· " + root.number
                    font.pixelSize: 11
                    color: QuilloPalette.secondaryText
                }
                SymbolIcon {
                    objectName: "cardMarker"
                    visible: root.marker.length > 0
                    symbol: root.marker.length > 0 ? root.marker : "circle"
                    size: 11
                    color: QuilloPalette.secondaryText
                    KitToolTip {
                        visible: parent.visible && markerHover.hovered
                        text: root.markerTip
                    }
                    HoverHandler {
                        id: markerHover
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        property point pressedAt
        property bool dragging: false
        onPressed: mouse => {
            pressedAt = Qt.point(mouse.x, mouse.y)
            dragging = false
        }
        onClicked: root.view.model.selection = root.identity
        onDoubleClicked: root.view.openIdentity(root.identity)
        onPositionChanged: mouse => {
            if (!pressed || dragging)
                return
            if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) > 8) {
                dragging = true
                root.view.drag(root.identity, root)
            }
        }
    }
}
