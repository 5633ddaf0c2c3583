import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QuilloKit

// The kit's drop-down: an outlined field with a chevron; its list opens under it in the page's
// colours, the current entry marked in blue. `entrySymbols` puts a symbol before each entry that
// has one; `gapBefore` leaves room above that entry (a choice set apart from the others).
T.ComboBox {
    id: root
    property string help
    property var entrySymbols: []
    property int gapBefore: -1

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(26, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 8
    rightPadding: 8 + indicator.width + 6
    hoverEnabled: true
    font.pixelSize: 12
    KitToolTip {
        visible: root.help !== "" && root.hovered
        text: root.help
        delay: 600
    }
    Accessible.name: displayText

    delegate: T.ItemDelegate {
        id: entry
        required property int index
        required property var model
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitWidth: entryRow.implicitWidth + leftPadding + rightPadding
        implicitHeight: 26 + topPadding - 4
        topPadding: index === root.gapBefore ? 12 : 4
        bottomPadding: 4
        leftPadding: 8
        rightPadding: 8
        highlighted: root.highlightedIndex === index
        hoverEnabled: root.hoverEnabled
        text: root.textRole ? (Array.isArray(root.model) ? model.modelData[root.textRole] : model[root.textRole])
                            : model.modelData
        contentItem: Row {
            id: entryRow
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: symbol !== ""
                symbol: entry.index < root.entrySymbols.length ? root.entrySymbols[entry.index] : ""
                size: 12
                color: entry.highlighted ? "white" : QuilloPalette.primaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                font: root.font
                elide: Text.ElideRight
                color: entry.highlighted ? "white" : QuilloPalette.primaryText
            }
        }
        background: Rectangle {
            y: entry.topPadding - 4
            height: entry.height - y
            radius: 5
            color: entry.highlighted ? QuilloPalette.quillo : "transparent"
        }
    }

    indicator: SymbolIcon {
        x: root.width - width - 8
        y: (root.height - height) / 2
        symbol: "chevron.down"
        size: 11
        color: QuilloPalette.secondaryText
    }

    contentItem: Text {
        text: root.displayText
        font: root.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: root.enabled ? QuilloPalette.primaryText : QuilloPalette.tertiaryText
    }

    background: Rectangle {
        implicitWidth: 90
        radius: 6
        color: root.down ? QuilloPalette.highlight : QuilloPalette.field
        border.width: 1
        border.color: root.visualFocus ? QuilloPalette.quillo : QuilloPalette.outline
        opacity: root.enabled ? 1.0 : 0.6
    }

    popup: T.Popup {
        y: root.height + 2
        width: Math.max(root.width, list.contentItem.childrenRect.width + 8)
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
        padding: 4
        contentItem: ListView {
            id: list
            clip: true
            implicitHeight: contentHeight
            model: root.delegateModel
            currentIndex: root.highlightedIndex
            ScrollBar.vertical: KitScrollBar {}
        }
        background: Rectangle {
            radius: 7
            color: QuilloPalette.dark ? Qt.lighter(QuilloPalette.window, 1.25) : QuilloPalette.field
            border.width: 1
            border.color: QuilloPalette.outline
        }
    }
}
