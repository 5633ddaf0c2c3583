import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QuilloKit

// The kit's scroll bar: a rounded handle that stands out from the page in both schemes, shown
// whenever there is more to see (always, with ScrollBar.AlwaysOn).
T.ScrollBar {
    id: root
    implicitWidth: orientation === Qt.Vertical ? 10 : 40
    implicitHeight: orientation === Qt.Vertical ? 40 : 10
    padding: 2
    minimumSize: 0.1
    visible: policy !== T.ScrollBar.AlwaysOff && size < 1.0

    contentItem: Rectangle {
        implicitWidth: 6
        implicitHeight: 6
        radius: 3
        color: root.pressed ? QuilloPalette.primaryText : QuilloPalette.scrollHandle
        opacity: root.policy === T.ScrollBar.AlwaysOn || root.active ? 1.0 : 0.0
        // Only a bar shown as needed fades; one that is always on shows the moment the page
        // starts to scroll.
        Behavior on opacity {
            enabled: root.policy === T.ScrollBar.AsNeeded
            NumberAnimation { duration: 150 }
        }
    }
}
