import QtQuick
import QtQuick.Layouts
import QuilloKit

// A note in the caption style: secondary, wrapping onto as many lines as it needs.
Text {
    Layout.fillWidth: true
    wrapMode: Text.Wrap
    font.pixelSize: 11
    color: QuilloPalette.secondaryText
}
