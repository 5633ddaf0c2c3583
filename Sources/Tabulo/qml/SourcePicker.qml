import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import QuilloKit
import Tabulo

// "Clean: <folder>", a menu of the user's Desktop, Downloads and Documents folders and any other.
T.Button {
    id: root
    property SourceModel source: null

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 4
    Layout.minimumWidth: implicitWidth
    background: null
    contentItem: RowLayout {
        id: label
        spacing: 3
        Text { text: qsTr("Clean:"); font.pixelSize: 11; color: QuilloPalette.secondaryText }
        Text {
            text: root.source ? root.source.folder : ""
            font.pixelSize: 11
            font.weight: Font.Medium
            color: QuilloPalette.primaryText
        }
        SymbolIcon { Layout.preferredWidth: size; Layout.preferredHeight: size; symbol: "chevron.down"; size: 9; color: QuilloPalette.secondaryText }
    }

    KitToolTip {
        visible: root.hovered && !menu.visible
        text: qsTr("Choose the folder Tabulo tidies")
        delay: 500
    }

    onClicked: menu.popup(root, 0, root.height)

    KitMenu {
        id: menu
        objectName: "sourceMenu"
        KitMenuItem {
            text: qsTr("Desktop")
            ticked: root.source !== null && root.source.kind === SourceModel.Desktop
            onTriggered: root.source.chooseHomeFolder(SourceModel.Desktop)
        }
        KitMenuItem {
            text: qsTr("Downloads")
            ticked: root.source !== null && root.source.kind === SourceModel.Downloads
            onTriggered: root.source.chooseHomeFolder(SourceModel.Downloads)
        }
        KitMenuItem {
            text: qsTr("Documents")
            ticked: root.source !== null && root.source.kind === SourceModel.Documents
            onTriggered: root.source.chooseHomeFolder(SourceModel.Documents)
        }
        KitMenuSeparator {}
        KitMenuItem {
            text: root.source ? root.source.otherTitle : ""
            ticked: root.source !== null && root.source.kind === SourceModel.Other
            // The dialog runs once the menu has closed.
            onTriggered: Qt.callLater(() => root.source.chooseFolder())
        }
    }
}
