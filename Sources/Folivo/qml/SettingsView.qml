import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Folivo

// Folivo's settings page: the folders, PDF decks and text in pictures, the search shortcut, and
// the slide store with its rebuild. Escape is Done.
ColumnLayout {
    id: root
    property FolivoPanelModel panel: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    signal done()

    Layout.fillWidth: true
    spacing: 14

    // Measured once the page opens, off the GUI thread; a rebuild measures again.
    Component.onCompleted: if (panel) panel.measureIndex()

    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: root.visible && !confirm.visible
        onActivated: root.done()
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: qsTr("Folders")
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
        FolderList { panel: root.panel }
        Text {
            Layout.fillWidth: true
            text: qsTr("Subfolders are included. Hidden folders, links and build folders are skipped.")
            font.pixelSize: 11
            color: QuilloPalette.secondaryText
            wrapMode: Text.Wrap
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        OpenAtLoginToggle {
            quilloSuite: root.quilloSuite
            quilloApp: root.quilloApp
        }
        CheckRow {
            objectName: "includePDFs"
            title: qsTr("Include PDF decks")
            isOn: root.panel ? root.panel.includePDFs : false
            onToggled: on => root.panel.includePDFs = on
        }
        CheckRow {
            objectName: "readImageText"
            title: qsTr("Read text in pictures")
            detail: qsTr("Screenshots and charts, read on this computer")
            isOn: root.panel ? root.panel.readImageText : false
            onToggled: on => root.panel.readImageText = on
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: qsTr("Search shortcut")
                font.pixelSize: 13
                color: QuilloPalette.primaryText
            }
            Item { Layout.fillWidth: true }
            KitComboBox {
                objectName: "shortcutPicker"
                Layout.preferredWidth: 120
                model: root.panel ? root.panel.shortcutLabels : []
                currentIndex: root.panel ? root.panel.shortcutIndex : -1
                font.pixelSize: 11
                onActivated: index => root.panel.chooseShortcut(index)
            }
        }
        Text {
            objectName: "shortcutTaken"
            visible: root.panel !== null && root.panel.shortcutTaken
            Layout.fillWidth: true
            text: qsTr("Another program uses this shortcut.")
            font.pixelSize: 11
            color: QuilloPalette.amber
            wrapMode: Text.Wrap
        }
    }
    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            spacing: 2
            Text {
                text: qsTr("Index")
                font.pixelSize: 13
                color: QuilloPalette.primaryText
            }
            Text {
                objectName: "indexSize"
                text: root.panel ? root.panel.indexSize : ""
                font.pixelSize: 11
                color: QuilloPalette.secondaryText
            }
        }
        Item { Layout.fillWidth: true }
        KitButton {
            objectName: "rebuild"
            text: qsTr("Rebuild…")
            font.pixelSize: 11
            onClicked: confirm.open()
        }
    }
    Divider {}
    RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        KitButton {
            objectName: "done"
            text: qsTr("Done")
            font.pixelSize: 13
            onClicked: root.done()
        }
    }

    // The confirmation stays inside the panel, which is a window of its own.
    KitDialog {
        id: confirm
        objectName: "rebuildConfirmation"
        title: qsTr("Rebuild the index?")
        text: qsTr("Folivo forgets every slide and reads all your decks again. Your decks aren't touched.")
        confirmText: qsTr("Rebuild")
        destructive: true
        confirmButtonName: "confirmRebuild"
        cancelButtonName: "cancelRebuild"
        onConfirmed: root.panel.rebuild()
    }
}
