import QtQuick
import QtQuick.Controls
import QuilloKit

// A file's name on one line. When it is too long it loses characters from its middle, keeping
// its start, the last few characters before the extension and the extension itself whole; the
// whole name then shows in a tooltip.
Text {
    id: root
    property string fileName
    // How many characters before the extension stay when the name is cut.
    property int keptBeforeExtension: 6
    readonly property bool cut: text !== fileName
    // The room the whole name takes, for a layout that gives it no more than that.
    readonly property real wholeWidth: Math.ceil(metrics.advanceWidth(fileName))

    text: fitted(fileName, width)
    elide: Text.ElideRight
    maximumLineCount: 1
    color: QuilloPalette.primaryText
    KitToolTip {
        visible: root.cut && hover.hovered
        text: root.fileName
        delay: 600
    }
    Accessible.name: fileName

    HoverHandler { id: hover }
    FontMetrics { id: metrics; font: root.font }

    function fitted(name, room) {
        if (room <= 0 || metrics.advanceWidth(name) <= room)
            return name
        const dot = name.lastIndexOf(".")
        const extension = dot > 0 && name.length - dot <= 8 ? name.slice(dot) : ""
        const stem = name.slice(0, name.length - extension.length)
        const tail = stem.slice(stem.length - Math.min(keptBeforeExtension, Math.floor(stem.length / 3)))
        const end = "\u2026" + tail + extension
        // The longest start that still fits before the kept end.
        let low = 1, high = stem.length - tail.length, best = 1
        while (low <= high) {
            const mid = Math.floor((low + high) / 2)
            if (metrics.advanceWidth(stem.slice(0, mid) + end) <= room) {
                best = mid
                low = mid + 1
            } else {
                high = mid - 1
            }
        }
        return stem.slice(0, best) + end
    }
}
