import QtQuick
import QtQuick.Layouts
import QuilloKit
import Labrio

// The status row, the five newest renames (or how to try Labrio while there are none), and the
// note on the last screenshot kept for lack of text.
ColumnLayout {
    id: root
    property ShotEngine engine: null
    property SuiteContext quilloSuite: null
    readonly property var records: engine ? engine.recent : []

    Layout.fillWidth: true
    spacing: 14

    StatusRow {
        engine: root.engine
        quilloSuite: root.quilloSuite
    }

    ColumnLayout {
        objectName: "recentRenames"
        visible: root.records.length > 0
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: qsTr("Recently renamed")
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: rows.implicitHeight
            radius: 8
            color: Qt.rgba(QuilloPalette.secondaryText.r, QuilloPalette.secondaryText.g, QuilloPalette.secondaryText.b, 0.08)
            ColumnLayout {
                id: rows
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 0
                Repeater {
                    model: root.records
                    delegate: ColumnLayout {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        spacing: 0
                        RecordRow {
                            objectName: "recordRow"
                            engine: root.engine
                            record: modelData
                        }
                        Rectangle {
                            objectName: "rowDivider"
                            visible: index < root.records.length - 1
                            Layout.fillWidth: true
                            Layout.leftMargin: 10
                            implicitHeight: 1
                            color: QuilloPalette.divider
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "emptyState"
        visible: root.records.length === 0
        Layout.fillWidth: true
        implicitHeight: emptyText.implicitHeight + 24
        radius: 8
        color: Qt.rgba(QuilloPalette.secondaryText.r, QuilloPalette.secondaryText.g, QuilloPalette.secondaryText.b, 0.08)
        ColumnLayout {
            id: emptyText
            anchors.fill: parent
            anchors.margins: 12
            spacing: 6
            Text {
                text: qsTr("Take a screenshot to try it")
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: QuilloPalette.primaryText
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Press Print Screen and select something with text in it. Labrio reads it on this computer and renames the file within a second or two.")
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: QuilloPalette.secondaryText
            }
        }
    }

    // Ctrl+Z is the newest row's Undo.
    Shortcut {
        sequence: "Ctrl+Z"
        enabled: root.visible && root.records.length > 0 && root.records[0].undone !== true
        onActivated: root.engine.undo(root.records[0].id)
    }

    RowLayout {
        objectName: "skippedNote"
        visible: root.engine !== null && root.engine.lastSkipped !== ""
        Layout.fillWidth: true
        spacing: 6
        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            symbol: "info.circle"
            size: 11
            color: QuilloPalette.secondaryText
        }
        Text {
            Layout.fillWidth: true
            text: root.engine ? root.engine.lastSkipped : ""
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 11
            color: QuilloPalette.secondaryText
        }
    }
}
