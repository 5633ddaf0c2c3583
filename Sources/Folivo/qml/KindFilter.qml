import QtQuick
import QtQuick.Layouts
import QuilloKit
import Folivo

// "All" and one chip per deck kind; exactly one is raised.
Rectangle {
    id: root
    required property SearchViewModel view

    implicitWidth: chips.implicitWidth + 4
    implicitHeight: chips.implicitHeight + 4
    radius: 7
    color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.05)

    RowLayout {
        id: chips
        anchors.centerIn: parent
        spacing: 2

        Repeater {
            model: root.view.chips
            delegate: Rectangle {
                id: chip
                required property var modelData
                readonly property bool selected: root.view.model.kind === modelData.kind

                objectName: "chip-" + modelData.label
                implicitWidth: label.implicitWidth + 18
                implicitHeight: label.implicitHeight + 8
                radius: 5
                color: selected ? QuilloPalette.window : "transparent"
                border.width: selected ? 0.5 : 0
                border.color: Qt.rgba(0, 0, 0, 0.08)

                Text {
                    id: label
                    anchors.centerIn: parent
                    text: chip.modelData.label
                    font.pixelSize: 12
                    font.weight: chip.selected ? Font.DemiBold : Font.Normal
                    color: chip.selected ? QuilloPalette.primaryText : QuilloPalette.secondaryText
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.view.model.kind = chip.modelData.kind
                }
            }
        }
    }
}
