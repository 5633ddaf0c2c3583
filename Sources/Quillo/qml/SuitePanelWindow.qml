import QtQuick
import QuilloKit
import Quillo

// The panel window's content: the panel on the window's own background, scrolling when the screen
// has less room than the page needs.
PanelFrame {
    id: root
    required property Suite suite
    required property QuilloAppContext quilloApp
    property OlderApps older: null
    property bool reduceMotion: false

    contentHeight: panel.implicitHeight

    SuitePanel {
        id: panel
        suite: root.suite
        quilloApp: root.quilloApp
        older: root.older
        reduceMotion: root.reduceMotion
        onPageChanged: root.scrollToTop()
        onRevealRequested: (item) => root.reveal(item)
    }
}
