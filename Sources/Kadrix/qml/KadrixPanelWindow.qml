import QtQuick
import QuilloKit
import Kadrix

// The stand-alone app's panel window: Kadrix's panel on the window's own background.
Rectangle {
    id: root
    required property KadrixEngine engine
    required property QuilloAppContext quilloApp

    width: 340
    height: panel.implicitHeight
    color: QuilloPalette.window
    border.width: 1
    border.color: QuilloPalette.divider

    PanelView {
        id: panel
        objectName: "panel"
        engine: root.engine
        quilloApp: root.quilloApp
    }
}
