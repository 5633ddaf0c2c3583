import QtQuick
import QtQuick.Layouts
import QuilloKit
import Tabulo

// Tabulo's settings: open at login (stand-alone only), the folder to clean, trashing installers of
// installed apps, the rules and where their files go, and the numbers to share.
ColumnLayout {
    id: root
    property DesktopCleaner cleaner: null
    property SourceModel source: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null

    Layout.fillWidth: true
    spacing: 14

    SettingsModel { id: settings; cleaner: root.cleaner }

    Text {
        text: qsTr("Settings")
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: QuilloPalette.primaryText
    }
    OpenAtLoginToggle {
        id: login
        quilloSuite: root.quilloSuite
        quilloApp: root.quilloApp
    }
    Divider { visible: login.visible }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        Heading { text: qsTr("Folder to clean") }
        RowLayout {
            Layout.fillWidth: true
            SourcePicker { source: root.source }
            Item { Layout.fillWidth: true }
        }
        SourcePath {
            Layout.fillWidth: true
            path: root.source ? root.source.path : ""
        }
        Text {
            Layout.fillWidth: true
            text: root.source ? root.source.staysText : ""
            wrapMode: Text.Wrap
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
    Divider {}

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        MiniSwitch {
            showsLabel: true
            trackWidth: 30
            trackHeight: 17
            text: qsTr("Trash installers for apps you have")
            checked: root.cleaner ? root.cleaner.trashesInstalledInstallers : false
            onToggled: {
                root.cleaner.trashesInstalledInstallers = checked
                checked = Qt.binding(() => root.cleaner ? root.cleaner.trashesInstalledInstallers : false)
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            text: qsTr("For example Figma-124.3.AppImage once Figma is installed. An installer newer than the app stays. Undo puts them back.")
            wrapMode: Text.Wrap
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
    Divider {}

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Heading { text: qsTr("Rules") }
            Item { Layout.fillWidth: true }
            QuickButton {
                text: qsTr("Edit Rules\u2026")
                onClicked: RulesWindow.show(settings.rules)
            }
        }
        Repeater {
            model: settings.ruleRows
            delegate: RowLayout {
                id: ruleRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                Item {
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    SymbolIcon { anchors.centerIn: parent; symbol: ruleRow.modelData.symbol; size: 14; color: QuilloPalette.quillo }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Text {
                        Layout.fillWidth: true
                        text: ruleRow.modelData.name
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: QuilloPalette.primaryText
                    }
                    Text {
                        Layout.fillWidth: true
                        text: ruleRow.modelData.destination
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.pixelSize: 10
                        font.family: "monospace"
                        color: ruleRow.modelData.refused ? QuilloPalette.amber : QuilloPalette.secondaryText
                    }
                }
                QuickButton {
                    text: qsTr("Show")
                    enabled: ruleRow.modelData.canShow
                    opacity: enabled ? 1.0 : 0.5
                    onClicked: settings.show(ruleRow.modelData.id)
                }
            }
        }
    }
    Divider {}

    ShareStatsRow {
        quilloApp: root.quilloApp
        content: settings.shareContent
    }
}
