import QtQuick
import QtQuick.Layouts
import QuilloKit
import Ombrel

// Why pastes are not masked yet: the clipboard of other apps cannot be read here.
Card {
    id: root
    property Guardian guardian
    property string hostName

    SymbolLabel {
        symbol: "hand.raised.fill"
        text: root.guardian && root.guardian.access === Guardian.Denied ? qsTr("Clipboard access is off")
                                                                          : qsTr("Clipboard access is set to Ask")
        pixelSize: 11
        weight: Font.DemiBold
        color: QuilloPalette.primaryText
    }
    Text {
        Layout.fillWidth: true
        text: qsTr("Veilo reads the clipboard only when you paste into an AI app (Ctrl+V) or a terminal (Ctrl+Shift+V). %1 can reach the clipboard of other apps only in an X11 session. Until then, pastes go through unmasked.").arg(root.hostName)
        wrapMode: Text.Wrap
        font.pixelSize: 10
        color: QuilloPalette.secondaryText
    }
}
