import QtQuick
import QtQuick.Layouts
import QuilloKit
import Kadrix

// The screenshot folder cannot be read: which one and why, a way to look at it, and Try Again.
ColumnLayout {
    id: root
    property KadrixEngine engine: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null

    Layout.fillWidth: true
    spacing: 12

    RowLayout {
        spacing: 6
        SymbolIcon { symbol: "lock.fill"; size: 13; color: QuilloPalette.primaryText }
        Text {
            text: qsTr("Kadrix can't see your screenshots")
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
    }
    Text {
        objectName: "noAccessText"
        Layout.fillWidth: true
        text: root.engine ? root.engine.noAccessText : ""
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: QuilloPalette.secondaryText
    }
    RowLayout {
        Layout.fillWidth: true
        PrimaryButton {
            Layout.fillWidth: true
            text: qsTr("Open Enclosing Folder")
            onClicked: root.engine.openFolderParent()
        }
        QuickButton {
            objectName: "tryAgain"
            text: qsTr("Try Again")
            onClicked: root.engine.store.restart()
        }
    }
}
