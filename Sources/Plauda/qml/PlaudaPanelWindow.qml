import QtQuick
import QuilloKit
import Plauda

// The stand-alone app's panel window: Tappora's panel on the window's own background, scrolling
// when the screen has less room than the page needs.
PanelFrame {
    id: root
    required property CueEngine engine
    required property QuilloAppContext quilloApp
    property SoundSettingsLink soundSettings: null

    contentHeight: panel.implicitHeight

    PanelView {
        id: panel
        objectName: "panel"
        engine: root.engine
        soundSettings: root.soundSettings
        quilloApp: root.quilloApp
    }
}
