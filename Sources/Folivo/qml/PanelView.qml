import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Folivo

// Folivo's panel: the header, then the settings, the welcome until indexing was started, or the
// counts with the indexer's rows. The suite hands it the tool; the stand-alone app its model.
ColumnLayout {
    id: root
    property FolivoTool tool: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    property FolivoPanelModel panel: tool ? tool.panelModel : null
    property bool showingSettings: false

    readonly property bool onScreen: Window.window !== null && Window.window.visible

    width: 340
    spacing: 0

    // Each showing starts the library and asks for a pass when the last scan is old.
    onOnScreenChanged: if (onScreen && panel) panel.appeared()
    Component.onCompleted: if (onScreen && panel) panel.appeared()

    component Caption: Text {
        Layout.fillWidth: true
        font.pixelSize: 11
        color: QuilloPalette.secondaryText
        wrapMode: Text.Wrap
    }

    // Read out by screen readers as they show: a Text is not on the accessibility bus unless
    // it names itself there.
    component Counts: ColumnLayout {
        spacing: 4
        RowLayout {
            spacing: 6
            Text {
                objectName: "slideCount"
                Layout.alignment: Qt.AlignBaseline
                text: root.panel ? root.panel.slideCount : ""
                font.pixelSize: 28
                font.weight: Font.DemiBold
                color: QuilloPalette.primaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                Layout.alignment: Qt.AlignBaseline
                text: root.panel ? root.panel.slidesUnit : ""
                font.pixelSize: 13
                color: QuilloPalette.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Caption {
            objectName: "deckLine"
            text: root.panel ? root.panel.deckLine : ""
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    component WelcomeView: ColumnLayout {
        spacing: 12
        Text {
            Layout.fillWidth: true
            text: qsTr("Find any slide you've made")
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Folivo reads the PowerPoint, Impress, Keynote and PDF decks in these folders and makes every slide searchable. Nothing leaves this computer.")
            font.pixelSize: 13
            color: QuilloPalette.secondaryText
            wrapMode: Text.Wrap
        }
        FolderList {
            compact: true
            panel: root.panel
        }
        PrimaryButton {
            objectName: "startIndexing"
            text: qsTr("Start Indexing")
            onClicked: root.panel.startIndexing()
        }
        Caption { text: root.panel ? root.panel.welcomeCaption : "" }
    }

    component MainView: ColumnLayout {
        spacing: 14
        Counts { Layout.fillWidth: true }
        ActivityRow { panel: root.panel }
        BlockerRow { panel: root.panel }
        PrimaryButton {
            objectName: "searchSlides"
            text: qsTr("Search Slides")
            onClicked: root.panel.showSearch()
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                Text {
                    text: qsTr("Search Slides")
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: "white"
                }
                Text {
                    text: root.panel ? root.panel.shortcutLabel : ""
                    font.pixelSize: 12
                    // Set apart by weight, not faded: faded white on the blue falls below 4.5:1.
                    font.weight: Font.Normal
                    color: "white"
                }
                Item { Layout.fillWidth: true }
            }
        }
        PartialDecksRow { panel: root.panel }
    }

    PanelHeader {
        quilloSuite: root.quilloSuite
        quilloApp: root.quilloApp
        showsSettings: true
        showingSettings: root.showingSettings
        onSettingsToggled: root.showingSettings = !root.showingSettings
    }
    Divider {}
    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 0
        // Made afresh at each opening, so the picker and the confirmation start from the store.
        Loader {
            Layout.fillWidth: true
            active: root.showingSettings && root.panel !== null
            visible: active
            sourceComponent: SettingsView {
                panel: root.panel
                quilloSuite: root.quilloSuite
                quilloApp: root.quilloApp
                onDone: root.showingSettings = false
            }
        }
        WelcomeView {
            Layout.fillWidth: true
            visible: !root.showingSettings && root.panel !== null && !root.panel.started
        }
        MainView {
            Layout.fillWidth: true
            visible: !root.showingSettings && root.panel !== null && root.panel.started
        }
    }
}
