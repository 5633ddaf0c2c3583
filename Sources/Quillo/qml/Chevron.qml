import QtQuick
import QtQuick.Templates as T
import QuilloKit

T.AbstractButton {
    implicitWidth: 14
    implicitHeight: 30
    Accessible.ignored: true
    contentItem: Item {
        SymbolIcon { anchors.centerIn: parent; symbol: "chevron.right"; size: 10; color: QuilloPalette.tertiaryText }
    }
}
