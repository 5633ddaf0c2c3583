import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QuilloKit

// The kit's ordinary push button: outlined on the page; `destructive` writes its label in red,
// `highlighted` fills it with the suite's blue (the default answer of a dialog); `flat` leaves only
// its label, in the secondary text colour, for a quiet link-like action.
T.Button {
    id: root
    property bool destructive: false
    property string help

    implicitWidth: Math.max(flat ? 0 : 64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(flat ? 0 : 26, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12
    topPadding: 4
    bottomPadding: 4
    hoverEnabled: true
    font.pixelSize: 12
    KitToolTip {
        visible: root.help !== "" && root.hovered
        text: root.help
        delay: 600
    }

    contentItem: Text {
        text: root.text
        font: root.font
        elide: Text.ElideRight
        horizontalAlignment: root.flat ? Text.AlignLeft : Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: !root.enabled ? QuilloPalette.tertiaryText
             : root.highlighted ? "white"
             : root.destructive ? (QuilloPalette.dark ? QuilloPalette.red : Qt.darker(QuilloPalette.red, 1.4))
             : root.flat ? QuilloPalette.secondaryText
             : QuilloPalette.primaryText
    }
    background: Rectangle {
        visible: !root.flat
        radius: 6
        color: root.highlighted ? QuilloPalette.quillo : root.down ? QuilloPalette.highlight : QuilloPalette.field
        border.width: root.highlighted ? 0 : 1
        border.color: root.visualFocus ? QuilloPalette.quillo : QuilloPalette.outline
        opacity: root.enabled ? 1.0 : 0.6
    }
}
