import QtQuick
import QtQuick.Layouts
import QuilloKit
import Quillo

// A tool that does not run: its pitch, what it will use, and "Turn On <name>" or why it cannot.
ColumnLayout {
    id: root
    property Suite suite
    property ToolModule tool
    property SuiteContext quilloSuite
    property QuilloAppContext quilloApp

    readonly property var brief: suite.briefFor(tool.id)

    spacing: 0

    PanelHeader { quilloSuite: root.quilloSuite; quilloApp: root.quilloApp }
    Divider {}
    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 16
        Text {
            Layout.fillWidth: true
            text: root.brief.pitch
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: QuilloPalette.primaryText
        }
        Rectangle {
            visible: root.brief.uses.length > 0
            Layout.fillWidth: true
            implicitHeight: uses.implicitHeight + 24
            radius: 8
            color: QuilloPalette.mist
            ColumnLayout {
                id: uses
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                Text {
                    text: qsTr("When it's on, it uses")
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: QuilloPalette.secondaryText
                }
                Repeater {
                    model: root.brief.uses
                    delegate: RowLayout {
                        required property var modelData
                        spacing: 8
                        Layout.fillWidth: true
                        Item {
                            Layout.preferredWidth: 18
                            Layout.preferredHeight: 16
                            SymbolIcon { anchors.centerIn: parent; symbol: modelData.symbol; size: 14; color: QuilloPalette.blue }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: modelData.text
                            wrapMode: Text.Wrap
                            font.pointSize: 9.375
                            color: QuilloPalette.primaryText
                        }
                    }
                }
            }
        }
        RowLayout {
            visible: root.tool.unsupportedReason !== ""
            Layout.fillWidth: true
            spacing: 6
            SymbolIcon { Layout.alignment: Qt.AlignTop; symbol: "exclamationmark.triangle"; size: 14; color: QuilloPalette.secondaryText }
            Text {
                Layout.fillWidth: true
                text: root.tool.unsupportedNotice
                wrapMode: Text.Wrap
                font.pointSize: 9.375
                color: QuilloPalette.secondaryText
            }
        }
        PrimaryButton {
            id: turnOn
            visible: root.tool.unsupportedReason === ""
            text: qsTr("Turn On %1").arg(root.tool.app.name)
            onClicked: root.suite.setToolOn(root.tool, true)
        }
        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: turnOn.visible && root.visible
            onActivated: root.suite.setToolOn(root.tool, true)
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Nothing leaves your computer. Turn it off any time and it stops completely.")
            wrapMode: Text.Wrap
            font.pointSize: 8.625
            color: QuilloPalette.secondaryText
        }
    }
}
