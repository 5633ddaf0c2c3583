import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Folivo

// Why slide pictures wait, with the one button that lets them go on; nothing while none wait.
Rectangle {
    id: root
    property FolivoPanelModel panel: null

    visible: panel !== null && panel.blocked
    Layout.fillWidth: true
    implicitHeight: box.implicitHeight + 24
    radius: 8
    // A faint card: half the strength of the quaternary fill.
    color: Qt.alpha(QuilloPalette.quaternaryFill, QuilloPalette.quaternaryFill.a / 2)

    ColumnLayout {
        id: box
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            SymbolIcon {
                Layout.alignment: Qt.AlignTop
                symbol: root.panel ? root.panel.blockerSymbol : "circle"
                size: 13
                color: QuilloPalette.primaryText
            }
            Text {
                objectName: "blockerTitle"
                Layout.fillWidth: true
                text: root.panel ? root.panel.blockerTitle : ""
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: QuilloPalette.primaryText
                wrapMode: Text.Wrap
            }
        }
        Text {
            objectName: "blockerMessage"
            Layout.fillWidth: true
            text: root.panel ? root.panel.blockerMessage : ""
            font.pixelSize: 11
            color: QuilloPalette.secondaryText
            wrapMode: Text.Wrap
        }
        KitButton {
            objectName: "blockerButton"
            text: root.panel ? root.panel.blockerButton : ""
            font.pixelSize: 11
            onClicked: root.panel.resolveBlocker()
        }
    }
}
