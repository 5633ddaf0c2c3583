import QtQuick
import QuilloKit
import Pristo

// The stand-alone app's panel window: the cleaner's panel on the window's own background,
// scrolling when the screen has less room than the page needs.
PanelFrame {
    id: root
    required property ClipboardWatcher watcher
    required property QuilloAppContext quilloApp

    contentHeight: panel.implicitHeight

    PanelView {
        id: panel
        objectName: "panel"
        watcher: root.watcher
        quilloApp: root.quilloApp
    }
}
