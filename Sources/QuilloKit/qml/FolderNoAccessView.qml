import QtQuick
import QtQuick.Layouts
import QuilloKit

// A folder a tool watches cannot be read: a title, which folder and why, a way to look at it in
// the file manager, and Try Again.
ColumnLayout {
    id: root
    property string title
    property string text
    property string openFolderText: qsTr("Open Enclosing Folder")

    signal openFolder()
    signal tryAgain()

    Layout.fillWidth: true
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        SymbolIcon {
            symbol: "lock.fill"
            size: 13
            color: QuilloPalette.primaryText
        }
        // A folder's name can be long: the title wraps rather than run out of the panel.
        Text {
            Layout.fillWidth: true
            text: root.title
            wrapMode: Text.Wrap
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
            text: root.openFolderText
            onClicked: root.openFolder()
        }
        QuickButton {
            objectName: "tryAgain"
            text: qsTr("Try Again")
            onClicked: root.tryAgain()
        }
    }
}
