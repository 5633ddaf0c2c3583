import QtQuick
import QtQuick.Window

// The window of a heads-up display (HUDWindow): no frame, never focused, every click passes
// through to the windows beneath, above the others on every workspace. It draws the phase the
// controller is in; the controller keeps the time. The window is taller than the display by the
// slide, so the display can move into place while it fades in.
Window {
    id: root
    property url view
    property int slide: 0
    property bool slidesUp: false
    property bool moves: true
    property int fadeInTime: 200
    property int fadeOutTime: 180
    property int phase: 0 // hidden, fading in, shown, fading out

    readonly property real restY: slidesUp ? 0 : slide
    readonly property real startY: moves ? (slidesUp ? slide : 0) : restY

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
           | Qt.WindowTransparentForInput | Qt.X11BypassWindowManagerHint
    // What window lists and tests find it by.
    title: Qt.application.name + " heads-up display"
    color: "transparent"
    width: content.item ? content.item.implicitWidth : 1
    height: (content.item ? content.item.implicitHeight : 1) + slide

    // Gives the display what the next show says.
    function apply(properties) {
        for (const key in properties)
            content.item[key] = properties[key]
    }

    onPhaseChanged: {
        if (phase === 0) {
            fadeIn.stop()
            fadeOut.stop()
            visible = false
        } else if (phase === 1) {
            fadeOut.stop()
            // Still mostly there: it brightens in place; else it comes in from its start.
            const up = visible && content.opacity > 0.5
            visible = true
            if (!up) {
                content.opacity = 0
                content.y = startY
            }
            fadeIn.restart()
        } else if (phase === 2) {
            fadeIn.stop()
            fadeOut.stop()
            visible = true
            content.opacity = 1
            content.y = restY
        } else {
            fadeIn.stop()
            fadeOut.restart()
        }
    }

    Loader {
        id: content
        source: root.view
        y: root.restY
        opacity: 0
    }
    ParallelAnimation {
        id: fadeIn
        NumberAnimation { target: content; property: "opacity"; to: 1; duration: root.fadeInTime; easing.type: Easing.OutQuad }
        NumberAnimation { target: content; property: "y"; to: root.restY; duration: root.fadeInTime; easing.type: Easing.OutQuad }
    }
    NumberAnimation {
        id: fadeOut
        target: content
        property: "opacity"
        to: 0
        duration: root.fadeOutTime
        easing.type: Easing.InQuad
    }
}
