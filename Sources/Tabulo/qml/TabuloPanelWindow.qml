import QtQuick
import QuilloKit
import Tabulo

// The stand-alone app's panel window: the sorter's panel on the window's own background,
// scrolling when the screen has less room than the page needs.
PanelFrame {
    id: root
    required property DesktopCleaner cleaner
    required property QuilloAppContext quilloApp

    contentHeight: panel.implicitHeight

    PanelView {
        id: panel
        objectName: "panel"
        cleaner: root.cleaner
        quilloApp: root.quilloApp
    }
}
