import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QuilloKit

// A bezel-less button showing one symbol in a frame whose whole area takes clicks.
T.AbstractButton {
    id: root
    property string symbol
    property real symbolSize: 13
    property real frameSize: 22
    property color symbolColor: QuilloPalette.secondaryText
    property string help

    implicitWidth: frameSize
    implicitHeight: frameSize
    hoverEnabled: true
    // Hidden while pressed, so a click that changes the help (a gear turning into ×) shows the new
    // text next, never the one asked for before the click.
    KitToolTip {
        visible: root.help !== "" && root.hovered && !root.down
        text: root.help
        delay: 600
    }

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            symbol: root.symbol
            size: root.symbolSize
            color: root.symbolColor
            opacity: root.down ? 0.6 : 1.0
        }
    }
}
