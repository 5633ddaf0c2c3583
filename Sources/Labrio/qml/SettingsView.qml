import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Labrio

// Labrio's settings: open at login (stand-alone only), how names are made, the screenshot
// folder, and the numbers to share. Each control writes straight through to the engine, which
// stores it and names the next screenshot with it.
ColumnLayout {
    id: root
    property ShotEngine engine: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null

    Layout.fillWidth: true
    spacing: 14

    // A naming switch drawn as a check box whose label wraps within the panel.
    component NameCheckBox: KitCheckBox {
        Layout.fillWidth: true
        font.pixelSize: 12
    }

    Text {
        text: qsTr("Settings")
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: QuilloPalette.primaryText
    }
    OpenAtLoginToggle {
        quilloSuite: root.quilloSuite
        quilloApp: root.quilloApp
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: QuilloPalette.divider }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10
        Text {
            text: qsTr("Names")
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: qsTr("Style")
                font.pixelSize: 12
                color: QuilloPalette.primaryText
            }
            KitComboBox {
                objectName: "stylePicker"
                Layout.fillWidth: true
                model: ["acme-invoice-october", "Acme Invoice October"]
                font.family: "monospace"
                currentIndex: root.engine && root.engine.titleCase ? 1 : 0
                onActivated: index => root.engine.titleCase = index === 1
            }
        }
        NameCheckBox {
            objectName: "includeApp"
            text: qsTr("Start with the app name (e.g. mail-…)")
            checked: root.engine !== null && root.engine.includeApp
            onToggled: root.engine.includeApp = checked
        }
        NameCheckBox {
            objectName: "includeDate"
            text: qsTr("End with the date")
            checked: root.engine !== null && root.engine.includeDate
            onToggled: root.engine.includeDate = checked
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            NameCheckBox {
                objectName: "useLanguageModel"
                text: qsTr("Use an on-device language model when available")
                enabled: root.engine !== null && root.engine.languageModelAvailable
                // Unticked while no model is there to use; the choice itself is kept for when one is.
                checked: root.engine !== null && root.engine.languageModelAvailable && root.engine.useAppleIntelligence
                onToggled: root.engine.useAppleIntelligence = checked
            }
            Text {
                Layout.fillWidth: true
                text: root.engine && root.engine.languageModelAvailable
                      ? qsTr("Runs on this computer. Nothing is uploaded.")
                      : qsTr("No on-device language model is installed here. Labrio uses its own on-device naming instead.")
                wrapMode: Text.Wrap
                font.pixelSize: 11
                color: QuilloPalette.secondaryText
            }
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: QuilloPalette.divider }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: qsTr("Screenshot folder")
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: root.engine ? root.engine.displayFolder : ""
                elide: Text.ElideMiddle
                font.family: "monospace"
                font.pixelSize: 12
                color: QuilloPalette.primaryText
            }
            QuickButton {
                text: qsTr("Show")
                onClicked: root.engine.reveal(root.engine.folder)
            }
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Labrio watches the folders your screenshot program saves to and Pictures/Screenshots. To change them, change where your screenshot program saves, then restart Labrio.")
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: QuilloPalette.secondaryText
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: QuilloPalette.divider }

    ShareStatsRow {
        quilloApp: root.quilloApp
        content: root.engine ? ShareCards.weekly(root.engine.stats, "screenshot", "screenshots", "renamed") : undefined
    }
}
