import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Ombrel

// One masked paste: its kinds, how many, where and when; the newest also offers the original.
ColumnLayout {
    id: root
    property Guardian guardian
    property var paste // a MaskedPaste
    property bool isLatest: false
    property date now: new Date()

    Layout.fillWidth: true
    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            symbol: "lock.shield.fill"
            size: 11
            color: QuilloPalette.quillo
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: root.paste ? root.paste.kinds : ""
                font.pixelSize: 12
                color: QuilloPalette.primaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                Layout.fillWidth: true
                text: root.paste ? root.paste.detail(root.now) : ""
                font.pixelSize: 10
                color: QuilloPalette.secondaryText
                elide: Text.ElideRight
            }
        }
    }
    RowLayout {
        visible: root.isLatest
        Layout.fillWidth: true
        Layout.leftMargin: 19
        spacing: 8
        SymbolLabel {
            visible: root.paste !== undefined && root.paste.originalPasted
            symbol: "arrow.uturn.backward"
            text: qsTr("Original pasted")
        }
        SymbolLabel {
            visible: root.paste !== undefined && !root.paste.originalPasted && root.guardian.bypassNext
            symbol: "arrow.uturn.backward"
            text: qsTr("Next paste is unmasked")
        }
        Item { Layout.fillWidth: true }
        QuickButton {
            visible: root.paste !== undefined && !root.paste.originalPasted && root.guardian.bypassNext
            text: qsTr("Cancel")
            onClicked: root.guardian.bypassNext = false
        }
        QuickButton {
            visible: root.paste !== undefined && !root.paste.originalPasted && !root.guardian.bypassNext
            text: qsTr("Paste Original Next Time")
            help: qsTr("Your next paste into an AI app or terminal pastes exactly what you copied")
            onClicked: root.guardian.bypassNext = true
        }
    }
}
