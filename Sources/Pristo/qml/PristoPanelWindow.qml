import QtQuick
import QuilloKit
import Pristo

// The stand-alone app's panel window: the cleaner's panel on the window's own background.
Rectangle {
    id: root
    required property ClipboardWatcher watcher
    required property QuilloAppContext quilloApp

    width: 340
    height: panel.implicitHeight
    color: QuilloPalette.window
    border.width: 1
    border.color: QuilloPalette.divider

    PanelView {
        id: panel
        objectName: "panel"
        watcher: root.watcher
        quilloApp: root.quilloApp
    }
}
