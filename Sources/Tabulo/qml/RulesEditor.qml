import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import QuilloKit
import Tabulo

// The rules editor: the rules in a sidebar, the selected rule's detail, and a footer that says
// where unmatched files stay and offers to restore the default rules.
ColumnLayout {
    id: root
    property RulesEditorModel editor: null

    spacing: 0
    Component.onCompleted: if (editor) editor.appear()

    RowLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: 0

        // Sidebar.
        ColumnLayout {
            Layout.preferredWidth: 200
            Layout.maximumWidth: 200
            Layout.fillHeight: true
            spacing: 0
            ListView {
                id: list
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                topMargin: 6
                model: root.editor ? root.editor.rows : []
                delegate: ItemDelegate {
                    id: rowItem
                    required property var modelData
                    width: ListView.view.width
                    highlighted: root.editor !== null && root.editor.selection === modelData.id
                    onClicked: root.editor.select(modelData.id)
                    background: Rectangle {
                        anchors.fill: parent
                        anchors.leftMargin: 6
                        anchors.rightMargin: 6
                        radius: 5
                        color: rowItem.highlighted ? QuilloPalette.highlight : "transparent"
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        Item {
                            Layout.preferredWidth: 18
                            Layout.preferredHeight: 18
                            SymbolIcon { anchors.centerIn: parent; symbol: rowItem.modelData.symbol; size: 15; color: QuilloPalette.quillo }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: 2
                            Layout.bottomMargin: 2
                            spacing: 1
                            Text {
                                Layout.fillWidth: true
                                text: rowItem.modelData.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 13
                                color: QuilloPalette.primaryText
                            }
                            Text {
                                text: rowItem.modelData.detail
                                font.pixelSize: 10
                                color: QuilloPalette.secondaryText
                            }
                        }
                    }
                }
            }
            Divider {}
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                spacing: 4
                PlainIconButton {
                    symbol: "plus"
                    symbolSize: 13
                    frameSize: 22
                    help: qsTr("Add a rule")
                    Accessible.name: help
                    onClicked: root.editor.addRule()
                }
                PlainIconButton {
                    symbol: "minus"
                    symbolSize: 13
                    frameSize: 22
                    help: qsTr("Delete the selected rule")
                    Accessible.name: help
                    enabled: root.editor !== null && root.editor.canDelete
                    opacity: enabled ? 1.0 : 0.4
                    onClicked: root.editor.deleteSelected()
                }
                Item { Layout.fillWidth: true }
            }
        }
        Rectangle { Layout.fillHeight: true; implicitWidth: 1; color: QuilloPalette.divider }

        // Detail: a fresh one for every selected rule, so its typed text and note start empty.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Loader {
                id: detail
                anchors.fill: parent
                property string ruleId: root.editor && root.editor.hasDetail ? root.editor.selection : ""
                sourceComponent: ruleId !== "" ? detailComponent : null
                onRuleIdChanged: {
                    sourceComponent = null
                    sourceComponent = Qt.binding(() => detail.ruleId !== "" ? detailComponent : null)
                }
            }
            ColumnLayout {
                anchors.centerIn: parent
                visible: root.editor === null || !root.editor.hasDetail
                spacing: 8
                SymbolIcon { Layout.preferredWidth: size; Layout.preferredHeight: size; Layout.alignment: Qt.AlignHCenter; symbol: "list.bullet.rectangle"; size: 28; color: QuilloPalette.secondaryText }
                Text {
                    text: qsTr("Select a rule, or add one with +")
                    font.pixelSize: 13
                    color: QuilloPalette.secondaryText
                }
            }
        }
    }
    Divider {}

    // Footer.
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        Text {
            Layout.fillWidth: true
            text: root.editor ? root.editor.footer : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12
            color: QuilloPalette.secondaryText
        }
        QuickButton {
            text: qsTr("Restore Defaults\u2026")
            onClicked: confirmReset.open()
        }
    }

    MessageDialog {
        id: confirmReset
        title: qsTr("Restore the default rules?")
        text: qsTr("Restore the default rules?")
        informativeText: qsTr("Your custom rules and folders will be replaced with Images, Documents and Installers inside the folder being cleaned. Files you already sorted stay where they are.")
        buttons: MessageDialog.RestoreDefaults | MessageDialog.Cancel
        onButtonClicked: function (button, role) {
            if (button === MessageDialog.RestoreDefaults)
                root.editor.restoreDefaults()
        }
    }

    Component {
        id: detailComponent
        RuleDetail { editor: root.editor }
    }
}
