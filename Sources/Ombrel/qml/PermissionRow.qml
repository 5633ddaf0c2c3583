import QtQuick
import QtQuick.Layouts
import QuilloKit

// Why pastes are not seen yet: the keyboard cannot be watched in this session.
Card {
    id: root
    property string hostName

    SymbolLabel {
        symbol: "hand.raised.fill"
        text: qsTr("Needs an X11 session")
        pixelSize: 11
        weight: Font.DemiBold
        color: QuilloPalette.primaryText
    }
    Text {
        Layout.fillWidth: true
        text: qsTr("Veilo needs an X11 session to see when you press Ctrl+V. Until it has one, pastes go through unmasked. Start %1 in an Xorg session, or one with XWayland.").arg(root.hostName)
        wrapMode: Text.Wrap
        font.pixelSize: 10
        color: QuilloPalette.secondaryText
    }
}
