import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Folivo

// One secondary action: symbol, title (cut in the middle), the key hint at the trailing edge;
// the whole row takes the click.
Item {
    id: root
    property string title
    property string keys
    property string symbol
    property string tooltip
    signal activated

    Layout.fillWidth: true
    implicitHeight: 30

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        SymbolIcon {
            symbol: root.symbol
            size: 12
            color: QuilloPalette.quillo
            Layout.preferredWidth: 16
        }
        Text {
            objectName: "rowTitle"
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: QuilloPalette.primaryText
            elide: Text.ElideMiddle
        }
        Text {
            Layout.leftMargin: 8
            text: root.keys
            font.pixelSize: 12
            color: QuilloPalette.secondaryText
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: root.tooltip.length > 0
        onClicked: root.activated()
        KitToolTip {
            visible: root.tooltip.length > 0 && parent.containsMouse
            text: root.tooltip
        }
    }
}
