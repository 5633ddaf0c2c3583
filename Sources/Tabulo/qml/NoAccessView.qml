import QtQuick
import QtQuick.Layouts
import QuilloKit
import Tabulo

// The folder cannot be read: which one and why, a way to look at it in the file manager, and a
// way to try again.
ColumnLayout {
    id: root
    property SourceModel source: null

    Layout.fillWidth: true
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        SymbolIcon { Layout.preferredWidth: size; Layout.preferredHeight: size; symbol: "lock.fill"; size: 14; color: QuilloPalette.primaryText }
        Text {
            Layout.fillWidth: true
            text: root.source ? root.source.noAccessTitle : ""
            wrapMode: Text.Wrap
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
    }
    Text {
        Layout.fillWidth: true
        text: root.source ? root.source.noAccessText : ""
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: QuilloPalette.secondaryText
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        PrimaryButton {
            text: qsTr("Show in File Manager")
            onClicked: root.source.showInFileManager()
        }
        QuickButton {
            text: qsTr("Try Again")
            onClicked: root.source.tryAgain()
        }
    }
}
