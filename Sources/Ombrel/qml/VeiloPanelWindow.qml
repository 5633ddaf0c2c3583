import QtQuick
import QuilloKit
import Ombrel

// The stand-alone app's panel window: Veilo's panel on the window's own background,
// scrolling when the screen has less room than the page needs.
PanelFrame {
    id: root
    required property Guardian guardian
    required property QuilloAppContext quilloApp

    contentHeight: panel.implicitHeight

    PanelView {
        id: panel
        objectName: "panel"
        guardian: root.guardian
        quilloApp: root.quilloApp
    }
}
