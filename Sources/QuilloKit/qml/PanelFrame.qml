import QtQuick
import QtQuick.Controls
import QuilloKit

// A panel window's frame: the window's background and border around one page, as tall as the page
// but never taller than `maximumHeight` (the room the screen leaves it, set by the tray when the
// panel opens; 0 means no limit). What does not fit scrolls.
Rectangle {
    id: root
    property real maximumHeight: 0
    // The page's own height.
    property real contentHeight: 0
    default property alias content: flick.flickableData
    readonly property bool scrolls: maximumHeight > 0 && contentHeight > maximumHeight

    // Scrolls the least that brings `item` whole into view.
    function reveal(item) {
        if (!scrolls || !item)
            return
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        const bottom = top + item.height
        if (top < flick.contentY)
            flick.contentY = top
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(bottom - flick.height, flick.contentHeight - flick.height)
    }

    function scrollToTop() {
        flick.contentY = 0
    }
    // A page that became shorter never leaves the view past its end.
    onContentHeightChanged: flick.contentY = Math.max(0, Math.min(flick.contentY, contentHeight - flick.height))

    width: 340
    height: scrolls ? maximumHeight : contentHeight
    color: QuilloPalette.window
    border.width: 1
    border.color: QuilloPalette.divider

    Flickable {
        id: flick
        objectName: "panelScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: root.contentHeight
        interactive: root.scrolls
        boundsBehavior: Flickable.StopAtBounds
        clip: root.scrolls
        ScrollBar.vertical: KitScrollBar { policy: root.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
    }
}
