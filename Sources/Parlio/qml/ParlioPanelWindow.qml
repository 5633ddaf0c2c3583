import QtQuick
import QuilloKit
import Parlio

// The stand-alone app's panel window: Parlio's panel on the window's own background, scrolling
// when the screen has less room than the page needs.
PanelFrame {
    id: root
    required property TalkEngine engine
    required property QuilloAppContext quilloApp

    contentHeight: panel.implicitHeight

    PanelView {
        id: panel
        objectName: "panel"
        engine: root.engine
        quilloApp: root.quilloApp
    }
}
