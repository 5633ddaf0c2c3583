import QtQuick
import QtQuick.Layouts
import QuilloKit
import Folivo

// The decks searchable by text only, in a list closed until the user opens it.
ColumnLayout {
    id: root
    objectName: "partialDecksRow"
    property FolivoPanelModel panel: null
    property bool expanded: false

    visible: panel !== null && panel.partialLabel !== ""
    Layout.fillWidth: true
    spacing: 0

    RowLayout {
        spacing: 4
        SymbolIcon {
            symbol: root.expanded ? "chevron.down" : "chevron.right"
            size: 10
            color: QuilloPalette.secondaryText
        }
        Text {
            objectName: "partialLabel"
            text: root.panel ? root.panel.partialLabel : ""
            font.pixelSize: 11
            color: QuilloPalette.secondaryText
        }
        TapHandler { onTapped: root.expanded = !root.expanded }
        Accessible.role: Accessible.Button
        Accessible.name: root.panel ? root.panel.partialLabel : ""
    }
    ColumnLayout {
        visible: root.expanded
        Layout.fillWidth: true
        Layout.topMargin: 6
        spacing: 6
        Repeater {
            objectName: "partialDecks"
            model: root.panel ? root.panel.partialDecks : []
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 1
                Text {
                    Layout.fillWidth: true
                    text: modelData.name
                    font.pixelSize: 11
                    font.family: "monospace"
                    color: QuilloPalette.primaryText
                    elide: Text.ElideMiddle
                }
                Text {
                    Layout.fillWidth: true
                    text: modelData.note
                    font.pixelSize: 10
                    color: QuilloPalette.secondaryText
                    wrapMode: Text.Wrap
                }
            }
        }
        Text {
            objectName: "moreDecks"
            visible: text !== ""
            text: root.panel ? root.panel.moreDecksLine : ""
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
}
