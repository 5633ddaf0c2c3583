import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Folivo

// The ranked hits as cards in a scrolling grid under a header line; the grid writes its column
// count to the model and scrolls the selected card into view.
Item {
    id: root
    required property SearchViewModel view
    readonly property SearchModel model: view.model
    readonly property int columns: view.columnsFor(width)
    readonly property real cellWidth: Math.floor((width - 32 + 16) / columns)
    readonly property real cardWidth: cellWidth - 16
    readonly property real cardHeight: cardWidth * 9 / 16 + 6 + 18 + 2 + 15

    onColumnsChanged: model.columns = columns
    Component.onCompleted: model.columns = columns

    GridView {
        id: grid
        objectName: "resultsGrid"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 0
        clip: true
        reuseItems: true
        cellWidth: root.cellWidth
        cellHeight: root.cardHeight + 20
        boundsBehavior: Flickable.StopAtBounds
        visible: !root.view.noResults
        model: root.model.hits
        ScrollBar.vertical: KitScrollBar {
            policy: ScrollBar.AlwaysOn
        }

        header: Item {
            width: grid.width
            height: headerText.text.length > 0 ? headerText.implicitHeight + 16 + 12 : 16
            Text {
                id: headerText
                objectName: "resultsHeader"
                y: 16
                text: root.view.header
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: QuilloPalette.secondaryText
            }
        }
        footer: Item {
            width: grid.width
            height: 16
        }

        delegate: ResultCard {
            view: root.view
            width: root.cardWidth
            height: root.cardHeight
        }

        NumberAnimation {
            id: scroller
            target: grid
            property: "contentY"
            duration: 150
            easing.type: Easing.OutQuad
        }

        // Just far enough to bring the selected card into view.
        function reveal(row) {
            if (row < 0 || width <= 0)
                return
            const top = Math.floor(row / root.columns) * cellHeight + (headerItem ? headerItem.height : 0) + originY
            const bottom = top + cellHeight
            let target = contentY
            if (top < contentY)
                target = top
            else if (bottom > contentY + height)
                target = bottom - height
            if (target === contentY)
                return
            scroller.stop()
            scroller.to = target
            scroller.start()
        }
    }

    Connections {
        target: root.model
        property int seen: -1
        function onChanged() {
            const row = root.model.selectionRow
            if (row !== seen) {
                seen = row
                grid.reveal(row)
            }
        }
    }

    NoResults {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        visible: root.view.noResults
        view: root.view
    }
}
