import QtQuick
import QtQuick.Layouts

// A symbol of the icon set at `size` pixels in `color`.
Image {
    id: root
    property string symbol: "circle"
    property color color: "black"
    property real size: 16

    width: size
    height: size
    // In a layout as well: an image's implicit size is its (doubled) source size.
    Layout.preferredWidth: size
    Layout.preferredHeight: size
    sourceSize: Qt.size(Math.ceil(size * 2), Math.ceil(size * 2))
    source: "image://symbol/" + symbol + "?color=" + encodeURIComponent(color.toString())
    smooth: true
    Accessible.ignored: true
}
