import QtQuick
import QtQuick.Window
import Ombrel

// The window of the heads-up display: no frame, never focused, every click passes through to
// the windows beneath, above the others on every workspace. It is taller than the display by the
// slide, so the display can come down into place as it fades in.
Window {
    id: root
    property string title
    property string detail
    property bool reduceMotion: false
    readonly property int slide: 6

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
           | Qt.WindowTransparentForInput | Qt.X11BypassWindowManagerHint
    color: "transparent"
    width: view.implicitWidth
    height: view.implicitHeight + slide

    // Shows the display: in place at once when it is up already or motion is reduced, else
    // sliding down while it fades in.
    function present() {
        fadeOut.stop()
        const shown = visible && view.opacity > 0
        visible = true
        if (reduceMotion || shown) {
            fadeIn.stop()
            view.opacity = 1
            view.y = slide
            return
        }
        view.opacity = 0
        view.y = 0
        fadeIn.restart()
    }
    // Hides it: at once with reduced motion, else after a short fade that a new show cancels.
    function dismiss() {
        if (reduceMotion) {
            visible = false
            return
        }
        fadeOut.restart()
    }

    HUDView {
        id: view
        title: root.title
        detail: root.detail
        opacity: 0
        y: root.slide
    }
    ParallelAnimation {
        id: fadeIn
        NumberAnimation { target: view; property: "opacity"; to: 1; duration: 200; easing.type: Easing.OutQuad }
        NumberAnimation { target: view; property: "y"; to: root.slide; duration: 200; easing.type: Easing.OutQuad }
    }
    NumberAnimation {
        id: fadeOut
        target: view
        property: "opacity"
        to: 0
        duration: 180
        easing.type: Easing.OutQuad
        onFinished: if (view.opacity < 0.01) root.visible = false
    }
}
