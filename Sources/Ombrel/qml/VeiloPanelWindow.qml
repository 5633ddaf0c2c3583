import QtQuick
import QuilloKit
import Ombrel

// The stand-alone app's panel window: Veilo's panel on the window's own background.
Rectangle {
    id: root
    required property Guardian guardian
    required property QuilloAppContext quilloApp

    width: 340
    height: panel.implicitHeight
    color: QuilloPalette.window
    border.width: 1
    border.color: QuilloPalette.divider

    PanelView {
        id: panel
        objectName: "panel"
        guardian: root.guardian
        quilloApp: root.quilloApp
    }
}
