import QtQuick
import QuilloKit
import Sordiva

// The stand-alone app's panel window: Sordiva's panel on the window's own background, scrolling
// when the screen has less room than the page needs.
PanelFrame {
    id: root
    required property MuteEngine engine
    required property QuilloAppContext quilloApp
    property SoundSettingsLink soundSettings: null

    contentHeight: panel.implicitHeight

    PanelView {
        id: panel
        objectName: "panel"
        engine: root.engine
        quilloApp: root.quilloApp
        soundSettings: root.soundSettings
    }
}
