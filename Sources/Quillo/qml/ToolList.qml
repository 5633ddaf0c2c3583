import QtQuick
import QtQuick.Layouts
import QuilloKit
import Quillo

// Every tool as a row: the tools that are on first, then under a heading the ones that are off.
ColumnLayout {
    id: root
    property Suite suite
    readonly property var onTools: suite.onToolList
    readonly property var offTools: suite.offToolList

    Layout.fillWidth: true
    Layout.margins: 8
    spacing: 2

    Repeater {
        model: root.onTools
        delegate: ToolRow {
            required property var modelData
            suite: root.suite
            tool: modelData
        }
    }
    Text {
        visible: root.offTools.length > 0
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        Layout.topMargin: root.onTools.length > 0 ? 10 : 4
        Layout.bottomMargin: 2
        text: root.onTools.length > 0 ? qsTr("Off") : qsTr("Turn on the tools you want")
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: QuilloPalette.secondaryText
        Accessible.role: Accessible.Heading
    }
    Repeater {
        model: root.offTools
        delegate: OffToolRow {
            required property var modelData
            suite: root.suite
            tool: modelData
            inviting: root.onTools.length === 0
        }
    }
}
