import QtQuick
import QtQuick.Templates as T
import QuilloKit

// The kit's pop-up menu: a card in the page's colours holding KitMenuItems.
T.Menu {
    id: root
    implicitWidth: Math.max(160, contentItem ? contentItem.contentWidth + leftPadding + rightPadding : 0)
    implicitHeight: contentItem ? contentItem.contentHeight + topPadding + bottomPadding : 0
    padding: 4
    delegate: KitMenuItem {}
    contentItem: ListView {
        implicitHeight: contentHeight
        model: root.contentModel
        interactive: false
        clip: true
        currentIndex: root.currentIndex
    }
    background: Rectangle {
        implicitWidth: 160
        radius: 7
        color: QuilloPalette.dark ? Qt.lighter(QuilloPalette.window, 1.25) : QuilloPalette.field
        border.width: 1
        border.color: QuilloPalette.outline
    }
}
