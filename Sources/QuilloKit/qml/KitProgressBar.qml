import QtQuick
import QtQuick.Templates as T
import QuilloKit

// The kit's progress bar: a thin outlined track filled in the suite's blue.
T.ProgressBar {
    id: root
    implicitWidth: 120
    implicitHeight: 6
    background: Rectangle {
        radius: 3
        color: QuilloPalette.field
        border.width: 1
        border.color: QuilloPalette.outline
    }
    contentItem: Item {
        Rectangle {
            width: root.indeterminate ? parent.width : root.visualPosition * parent.width
            height: parent.height
            radius: 3
            color: QuilloPalette.quillo
        }
    }
}
