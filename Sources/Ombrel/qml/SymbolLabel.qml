import QtQuick
import QtQuick.Layouts
import QuilloKit

// A symbol and a line of text beside it.
RowLayout {
    id: root
    property string symbol
    property string text
    property color color: QuilloPalette.secondaryText
    property real pixelSize: 10
    property int weight: Font.Normal
    property bool wraps: false

    spacing: 5
    SymbolIcon {
        Layout.alignment: root.wraps ? Qt.AlignTop : Qt.AlignVCenter
        Layout.topMargin: root.wraps ? 1 : 0
        symbol: root.symbol
        size: root.pixelSize + 1
        color: root.color
    }
    Text {
        Layout.fillWidth: root.wraps
        text: root.text
        font.pixelSize: root.pixelSize
        font.weight: root.weight
        color: root.color
        wrapMode: root.wraps ? Text.Wrap : Text.NoWrap
    }
}
