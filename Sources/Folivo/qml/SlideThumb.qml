import QtQuick
import QuilloKit
import Folivo

// A slide picture on a faint 16:9 base, with word marks, clipped to rounded corners and framed:
// the accent colour, 2 wide, when selected.
Item {
    id: root
    property string source
    property bool selected: false
    property var highlights: []
    property SearchViewModel view: null
    readonly property bool hasPicture: picture.status === Image.Ready

    implicitHeight: width * 9 / 16

    Rectangle {
        id: base
        anchors.fill: parent
        radius: 6
        color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.04)
        clip: true

        Image {
            id: picture
            objectName: "picture"
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            cache: false
            smooth: true
            mipmap: true
            source: root.source
            sourceSize: Qt.size(Math.ceil(root.width * 2), Math.ceil(root.height * 2))
        }
        // The marks are laid over the picture as drawn.
        Item {
            id: drawn
            x: (parent.width - picture.paintedWidth) / 2
            y: (parent.height - picture.paintedHeight) / 2
            width: picture.paintedWidth
            height: picture.paintedHeight
            visible: root.hasPicture

            Repeater {
                model: root.view ? root.highlights : []
                delegate: Rectangle {
                    required property var modelData
                    readonly property rect mark: root.view.markRect(modelData, drawn.width, drawn.height)
                    objectName: "mark"
                    x: mark.x
                    y: mark.y
                    width: mark.width
                    height: mark.height
                    radius: 2
                    color: Qt.rgba(QuilloPalette.quillo.r, QuilloPalette.quillo.g, QuilloPalette.quillo.b, 0.22)
                    border.width: 1
                    border.color: QuilloPalette.quillo
                }
            }
        }
        SymbolIcon {
            anchors.centerIn: parent
            visible: !root.hasPicture
            symbol: "rectangle.on.rectangle.slash"
            size: 20
            color: QuilloPalette.tertiaryText
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "transparent"
        border.width: root.selected ? 2 : 1
        border.color: root.selected ? QuilloPalette.quillo
                                    : Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.10)
    }
}
