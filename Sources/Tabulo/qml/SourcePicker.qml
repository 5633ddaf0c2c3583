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

    ToolTip.visible: hovered && !menu.visible
    ToolTip.text: qsTr("Choose the folder Tabulo tidies")
    ToolTip.delay: 500

    onClicked: menu.popup(root, 0, root.height)

    // A menu item ticked with the checkmark symbol when `ticked`.
    component SourceItem: MenuItem {
        property bool ticked: false
        // Unticked items keep a clear mark, so every title starts at the same place.
        icon.source: "image://symbol/checkmark?color=" + encodeURIComponent((ticked ? palette.windowText : "transparent").toString())
        icon.width: 12
        icon.height: 12
    }

    Menu {
        id: menu
        objectName: "sourceMenu"
        // Popups keep the style's colours unless given the window's.
        palette: root.palette
        SourceItem {
            text: qsTr("Desktop")
            ticked: root.source !== null && root.source.kind === SourceModel.Desktop
            onTriggered: root.source.chooseHomeFolder(SourceModel.Desktop)
        }
        SourceItem {
            text: qsTr("Downloads")
            ticked: root.source !== null && root.source.kind === SourceModel.Downloads
            onTriggered: root.source.chooseHomeFolder(SourceModel.Downloads)
        }
        SourceItem {
            text: qsTr("Documents")
            ticked: root.source !== null && root.source.kind === SourceModel.Documents
            onTriggered: root.source.chooseHomeFolder(SourceModel.Documents)
        }
        MenuSeparator {}
        SourceItem {
            text: root.source ? root.source.otherTitle : ""
            ticked: root.source !== null && root.source.kind === SourceModel.Other
            // The dialog runs once the menu has closed.
            onTriggered: Qt.callLater(() => root.source.chooseFolder())
        }
    }
}
