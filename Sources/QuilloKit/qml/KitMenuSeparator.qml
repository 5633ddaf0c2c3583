import QtQuick
import QtQuick.Templates as T
import QuilloKit

// A thin line between groups of a KitMenu.
T.MenuSeparator {
    implicitWidth: 150
    implicitHeight: topPadding + 1 + bottomPadding
    // The line fills the room inside the padding: the padding keeps it one pixel thin.
    topPadding: 4
    bottomPadding: 4
    leftPadding: 8
    rightPadding: 8
    contentItem: Rectangle { implicitHeight: 1; color: QuilloPalette.divider }
}
