import QtQuick
import QtQuick.Layouts
import QuilloKit

// A row that asks the user to act: a tinted symbol, two lines, and an optional button, on a
// tinted rounded background.
Rectangle {
    id: root
    property string symbol
    property color tint: QuilloPalette.quillo
    property string title
    property string detail
    property string actionTitle
    signal acted()

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 20
    radius: 8
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.25)

    RowLayout {
        id: row
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 10
        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            symbol: root.symbol
            size: 13
            color: root.tint
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: root.title
                wrapMode: Text.Wrap
                font.pixelSize: 12
                font.weight: Font.Medium
                color: QuilloPalette.primaryText
            }
            Caption { text: root.detail }
        }
        QuickButton {
            visible: root.actionTitle !== ""
            Layout.alignment: Qt.AlignTop
            text: root.actionTitle
            onClicked: root.acted()
        }
    }
}
