import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QuilloKit

// Installers of installed apps that are sorted like other files because trashing them is off,
// with a link that turns trashing on.
RowLayout {
    id: root
    property string text
    signal trashThemInstead()

    Layout.fillWidth: true
    spacing: 6

    Text {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignBaseline
        text: root.text
        wrapMode: Text.Wrap
        font.pixelSize: 10
        color: QuilloPalette.secondaryText
    }
    T.Button {
        id: link
        Layout.alignment: Qt.AlignBaseline
        Layout.leftMargin: 4
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        contentItem: Text {
            id: label
            text: qsTr("Trash Them Instead")
            font.pixelSize: 10
            font.underline: link.hovered
            color: QuilloPalette.blue
        }
        background: null
        onClicked: root.trashThemInstead()
    }
}
