import QtQuick
import QuilloKit
import Tabulo

// The stand-alone app's panel window: the sorter's panel on the window's own background.
Rectangle {
    id: root
    required property DesktopCleaner cleaner
    required property QuilloAppContext quilloApp

    width: 340
    height: panel.implicitHeight
    color: QuilloPalette.window
    border.width: 1
    border.color: QuilloPalette.divider

    PanelView {
        id: panel
        objectName: "panel"
        cleaner: root.cleaner
        quilloApp: root.quilloApp
    }
}
