import QtQuick
import QtQuick.Layouts
import QuilloKit

// The display of one masked paste: a blue shield badge, the count, and the kinds masked. Nothing
// in it is cut short; the display grows to fit.
Rectangle {
    id: root
    property string title
    property string detail

    implicitWidth: row.implicitWidth + 10 + 18
    implicitHeight: row.implicitHeight + 9 + 9
    radius: 16
    color: QuilloPalette.dark ? Qt.rgba(0.16, 0.16, 0.17, 0.94) : Qt.rgba(0.97, 0.97, 0.97, 0.94)
    border.width: 1
    border.color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.1)

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.title + ". " + root.detail

    RowLayout {
        id: row
        x: 10
        y: 9
        spacing: 11
        Rectangle {
            implicitWidth: 32
            implicitHeight: 32
            radius: 16
            color: QuilloPalette.quillo
            SymbolIcon {
                anchors.centerIn: parent
                symbol: "lock.shield.fill"
                size: 15
                color: "white"
            }
        }
        ColumnLayout {
            spacing: 1
            Text {
                text: root.title
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: QuilloPalette.primaryText
            }
            Text {
                text: root.detail
                font.pixelSize: 12
                color: QuilloPalette.secondaryText
                maximumLineCount: 1
            }
        }
    }
}
