import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import QuilloKit

// One file type of a rule, with a button that takes it out.
Rectangle {
    id: root
    property string ext
    signal remove()

    implicitWidth: row.implicitWidth + 8 + 4
    implicitHeight: row.implicitHeight + 6
    radius: 5
    color: Qt.rgba(QuilloPalette.quillo.r, QuilloPalette.quillo.g, QuilloPalette.quillo.b, 0.1)
    border.width: 1
    border.color: Qt.rgba(QuilloPalette.quillo.r, QuilloPalette.quillo.g, QuilloPalette.quillo.b, 0.25)

    HoverHandler { id: hover }

    RowLayout {
        id: row
        x: 8
        y: 3
        spacing: 4
        Text {
            text: "." + root.ext
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.family: "monospace"
            color: QuilloPalette.primaryText
        }
        T.Button {
            id: removeButton
            implicitWidth: 14
            implicitHeight: 14
            background: null
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: "xmark"
                    size: 9
                    color: hover.hovered ? QuilloPalette.primaryText : QuilloPalette.secondaryText
                }
            }
            KitToolTip {
                visible: parent.hovered
                text: qsTr("Remove .%1").arg(root.ext)
                delay: 500
            }
            Accessible.name: qsTr("Remove .%1").arg(root.ext)
            onClicked: root.remove()
        }
    }
}
