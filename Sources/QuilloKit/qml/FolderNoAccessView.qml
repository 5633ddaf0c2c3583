import QtQuick
import QtQuick.Layouts
import QuilloKit

// A folder a tool watches cannot be read: a title, which folder and why, a way to look at it in
// the file manager, and Try Again.
ColumnLayout {
    id: root
    property string title
    property string text

    signal openFolder()
    signal tryAgain()

    Layout.fillWidth: true
    spacing: 12

    RowLayout {
        spacing: 6
        SymbolIcon {
            symbol: "lock.fill"
            size: 13
            color: QuilloPalette.primaryText
        }
        Text {
            text: root.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
    }
    Text {
        objectName: "noAccessText"
        Layout.fillWidth: true
        text: root.text
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: QuilloPalette.secondaryText
    }
    RowLayout {
        Layout.fillWidth: true
        PrimaryButton {
            Layout.fillWidth: true
            text: qsTr("Open Enclosing Folder")
            onClicked: root.openFolder()
        }
        QuickButton {
            objectName: "tryAgain"
            text: qsTr("Try Again")
            onClicked: root.tryAgain()
        }
    }
}
