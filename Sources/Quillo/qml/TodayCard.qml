import QtQuick
import QtQuick.Layouts
import QuilloKit

// Today's counts of the running tools.
Rectangle {
    id: root
    property var tallies: [] // [{count, label}]

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 20
    radius: 8
    color: QuilloPalette.mist

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 3
        Text { text: qsTr("Today"); font.pixelSize: 11; font.weight: Font.DemiBold; color: QuilloPalette.secondaryText }
        Text {
            visible: root.tallies.length === 0
            Layout.fillWidth: true
            text: qsTr("Nothing yet. Each tool's count shows up here as it works.")
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: QuilloPalette.secondaryText
        }
        FlowLayout {
            visible: root.tallies.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            spacing: 14
            lineSpacing: 2
            Accessible.role: Accessible.StaticText
            Accessible.name: root.tallies.map(t => t.count + " " + t.label).join(", ")
            Repeater {
                model: root.tallies
                delegate: Row {
                    required property var modelData
                    spacing: 4
                    Text {
                        id: number
                        text: Number(modelData.count).toLocaleString(Qt.locale(), "f", 0)
                        font: QuilloFont.display(17, 600)
                        color: QuilloPalette.primaryText
                    }
                    Text {
                        anchors.baseline: number.baseline
                        text: modelData.label
                        font.pixelSize: 12
                        color: QuilloPalette.secondaryText
                    }
                }
            }
        }
    }
}
