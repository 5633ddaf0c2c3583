import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Folivo

// The outcome of the last action, "Copy Slide", and the rows to add the slide to the front deck,
// open it and show it in the file manager; each with the key that does the same.
ColumnLayout {
    id: root
    required property SearchViewModel view
    spacing: 10

    RowLayout {
        objectName: "notice"
        visible: root.view.notice.length > 0
        spacing: 6
        Layout.fillWidth: true
        SymbolIcon {
            objectName: "noticeSymbol"
            symbol: root.view.noticeSymbol.length > 0 ? root.view.noticeSymbol : "circle"
            size: 12
            color: root.view.noticeFailure ? QuilloPalette.amber : QuilloPalette.secondaryText
        }
        Text {
            objectName: "noticeText"
            Layout.fillWidth: true
            text: root.view.notice
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: root.view.noticeFailure ? QuilloPalette.amber : QuilloPalette.secondaryText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    PrimaryButton {
        objectName: "copyButton"
        Layout.fillWidth: true
        text: "Copy Slide"
        onClicked: root.view.model.copySelected()
        contentItem: Item {
            implicitWidth: copyRow.implicitWidth
            implicitHeight: copyRow.implicitHeight
            RowLayout {
                id: copyRow
                anchors.centerIn: parent
                spacing: 8
                Text {
                    text: "Copy Slide"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: "white"
                }
                Text {
                    text: "Ctrl+C"
                    font.pixelSize: 12
                    // Set apart by weight, not faded: faded white on the blue falls below 4.5:1.
                    font.weight: Font.Normal
                    color: "white"
                }
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight
        radius: 7
        color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.05)

        ColumnLayout {
            id: rows
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            ActionRow {
                objectName: "addRow"
                visible: root.view.addTitle.length > 0
                title: root.view.addTitle
                keys: "Ctrl+↩"
                symbol: "plus.rectangle.on.rectangle"
                tooltip: root.view.addTooltip
                onActivated: root.view.model.insertSelected()
            }
            Divider {
                visible: root.view.addTitle.length > 0
                indent: 32
            }
            ActionRow {
                objectName: "openRow"
                title: root.view.openTitle
                keys: "↩"
                symbol: "arrow.up.forward.app"
                onActivated: root.view.model.openSelected()
            }
            Divider {
                indent: 32
            }
            ActionRow {
                objectName: "revealRow"
                title: "Show in File Manager"
                keys: "Ctrl+R"
                symbol: "folder"
                onActivated: root.view.model.revealSelected()
            }
        }
    }
}
