import QtQuick
import QuilloKit

// A folder's path on one line, cut at its start so that its end stays visible.
Text {
    property string path
    text: path
    elide: Text.ElideLeft
    maximumLineCount: 1
    font.pixelSize: 10
    font.family: "monospace"
    color: QuilloPalette.secondaryText
}
