import QtQuick
import QuilloKit
import Folivo

// The stand-alone app's panel window: Folivo's panel on the window's own background,
// scrolling when the screen has less room than the page needs.
PanelFrame {
    id: root
    required property FolivoPanelModel panel
    required property QuilloAppContext quilloApp

    contentHeight: page.implicitHeight

    PanelView {
        id: page
        objectName: "panel"
        panel: root.panel
        quilloApp: root.quilloApp
    }
}
