import QtQuick
import QtQuick.Layouts
import QuilloKit
import Quillo

// One card for one running tool that needs the user.
Rectangle {
    id: root
    property Suite suite
    property var problem // {tool, message, fixTitle}

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 24
    radius: 8
    color: QuilloPalette.mist

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        ToolTile {
            Layout.alignment: Qt.AlignTop
            symbol: root.problem.tool.app.symbol
            style: ToolTile.Soft
            attention: true
            size: 26
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                Layout.fillWidth: true
                text: root.problem.message
                wrapMode: Text.Wrap
                font.pointSize: 9.375
                color: QuilloPalette.primaryText
            }
            QuickButton {
                text: root.problem.fixTitle
                onClicked: root.suite.fixProblem(root.problem.tool)
            }
        }
    }
}
