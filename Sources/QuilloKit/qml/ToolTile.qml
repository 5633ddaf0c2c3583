import QtQuick
import QuilloKit

// A tool's symbol on a rounded square, in one of three looks, with an optional attention mark.
Item {
    id: root
    enum Style { Solid, Soft, Muted }

    property string symbol: "circle"
    property int style: ToolTile.Muted
    property bool attention: false
    property real size: 26

    // The look of a tile that shows whether its tool runs.
    function styleFor(running) { return running ? ToolTile.Solid : ToolTile.Muted }

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: 0.27 * root.size
        color: root.style === ToolTile.Solid ? QuilloPalette.quillo
             : root.style === ToolTile.Soft ? Qt.rgba(QuilloPalette.blue.r, QuilloPalette.blue.g, QuilloPalette.blue.b, 0.13)
             : Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.06)
    }

    SymbolIcon {
        anchors.centerIn: parent
        size: 0.5 * root.size
        symbol: root.symbol
        color: root.style === ToolTile.Solid ? "white"
             : root.style === ToolTile.Soft ? QuilloPalette.blue : QuilloPalette.secondaryText
    }

    // The mark reaches 3 beyond the top and trailing edges and does not grow with the tile.
    Rectangle {
        visible: root.attention
        width: 8
        height: 8
        radius: 4
        x: root.size - 8 + 3
        y: -3
        color: QuilloPalette.amber
        border.width: 1.5
        border.color: QuilloPalette.window
    }
}
