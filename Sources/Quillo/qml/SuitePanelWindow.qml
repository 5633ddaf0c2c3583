import QtQuick
import QuilloKit
import Quillo

// The panel window's content: the panel on the window's own background.
Rectangle {
    id: root
    required property Suite suite
    required property QuilloAppContext quilloApp
    property OlderApps older: null
    property bool reduceMotion: false

    width: 340
    height: panel.implicitHeight
    color: QuilloPalette.window
    border.width: 1
    border.color: QuilloPalette.divider

    SuitePanel {
        id: panel
        suite: root.suite
        quilloApp: root.quilloApp
        older: root.older
        reduceMotion: root.reduceMotion
    }
}
