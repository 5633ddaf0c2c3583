import QtQuick
import QtQuick.Templates as T
import QuilloKit

// A thin line between groups of a KitMenu.
T.MenuSeparator {
    implicitWidth: 150
    implicitHeight: 9
    contentItem: Rectangle { implicitHeight: 1; color: QuilloPalette.divider }
}
