import QtQuick
import QtQuick.Templates as T
import QuilloKit

// The kit's one-line text field: an outlined field, blue-edged while it has the focus; with
// `bare` only its text, for a field that sits in a bar of its own.
T.TextField {
    id: root
    property bool bare: false

    implicitWidth: Math.max(120, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(26, contentHeight + topPadding + bottomPadding)
    padding: bare ? 0 : 6
    leftPadding: bare ? 0 : 8
    rightPadding: bare ? 0 : 8
    font.pixelSize: 12
    color: QuilloPalette.primaryText
    selectionColor: QuilloPalette.quillo
    selectedTextColor: "white"
    placeholderTextColor: QuilloPalette.secondaryText
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true

    Text {
        x: root.leftPadding
        y: root.topPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height - root.topPadding - root.bottomPadding
        visible: root.text.length === 0 && root.preeditText.length === 0
        text: root.placeholderText
        font: root.font
        color: root.placeholderTextColor
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        visible: !root.bare
        radius: 6
        color: QuilloPalette.field
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? QuilloPalette.quillo : QuilloPalette.outline
    }
}
