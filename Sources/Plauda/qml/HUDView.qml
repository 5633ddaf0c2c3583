import QtQuick
import QtQuick.Layouts
import QuilloKit

// The capsule that confirms a gesture: the action's symbol in a blue badge, what it did, and
// below it which gesture. Long words are cut to one line; the capsule is at least 200 wide.
Rectangle {
    id: root
    property string symbol: "hands.clap.fill"
    property string title
    property string detail

    implicitWidth: Math.max(200, Math.min(420, row.implicitWidth + 12 + 16))
    implicitHeight: row.implicitHeight + 20
    radius: height / 2
    color: Qt.rgba(QuilloPalette.window.r, QuilloPalette.window.g, QuilloPalette.window.b, 0.92)
    border.width: 1
    border.color: QuilloPalette.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.08)

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.title + ". " + root.detail

    RowLayout {
        id: row
        x: 12
        y: 10
        width: root.width - 12 - 16
        spacing: 12
        Rectangle {
            implicitWidth: 36
            implicitHeight: 36
            radius: 18
            color: QuilloPalette.quillo
            SymbolIcon {
                anchors.centerIn: parent
                symbol: root.symbol === "" ? "hands.clap.fill" : root.symbol
                size: 17
                color: "white"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.rightMargin: 6
            spacing: 1
            Text {
                objectName: "hudTitle"
                Layout.fillWidth: true
                text: root.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: QuilloPalette.primaryText
            }
            RowLayout {
                visible: root.detail !== ""
                Layout.fillWidth: true
                spacing: 4
                SymbolIcon { symbol: "hands.clap.fill"; size: 10; color: QuilloPalette.secondaryText }
                Text {
                    Layout.fillWidth: true
                    text: root.detail
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: QuilloPalette.secondaryText
                }
            }
        }
    }
}
