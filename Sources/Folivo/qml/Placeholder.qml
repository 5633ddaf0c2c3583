import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Folivo

// A centred message in place of the results: a symbol (or a spinner while `working`), a title
// and a message.
Item {
    id: root
    property string symbol
    property string title
    property string message
    property bool working: false

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(380, root.width - 80)
        spacing: 10

        KitBusyIndicator {
            visible: root.working
            running: root.working
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }
        SymbolIcon {
            visible: !root.working
            symbol: root.symbol
            size: 28
            color: QuilloPalette.tertiaryText
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            objectName: "placeholderTitle"
            text: root.title
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            objectName: "placeholderMessage"
            text: root.message
            font.pixelSize: 13
            color: QuilloPalette.secondaryText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
    }
}
