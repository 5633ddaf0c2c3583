import QtQuick
import QtQuick.Layouts
import QuilloKit
import Plauda

// The main page: the status row, the two callouts while the user has to act, the test strip,
// the gestures and the footer.
ColumnLayout {
    id: root
    required property PlaudaPanel panel
    property bool inSuite: false

    objectName: "listeningView"
    Layout.fillWidth: true
    spacing: 16

    // The status row: the dot, the engine's title and detail, and outside the suite the switch.
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Rectangle {
            objectName: "statusDot"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 5
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: root.panel.dot === PlaudaPanel.Blue ? QuilloPalette.blue
                 : root.panel.dot === PlaudaPanel.Amber ? QuilloPalette.amber
                 : root.panel.dot === PlaudaPanel.Red ? "#e5484d"
                 : Qt.rgba(QuilloPalette.secondaryText.r, QuilloPalette.secondaryText.g, QuilloPalette.secondaryText.b, 0.5)
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: root.panel.statusTitle
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: QuilloPalette.primaryText
            }
            Caption { text: root.panel.statusDetail }
        }
        MiniSwitch {
            objectName: "listenSwitch"
            visible: !root.inSuite
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: 8
            text: qsTr("Listen for %1").arg(root.panel.noun)
            checked: root.panel.isOn
            onToggled: {
                root.panel.isOn = checked
                checked = Qt.binding(() => root.panel.isOn)
            }
        }
    }

    Callout {
        objectName: "mutedRow"
        visible: root.panel.micMuted
        symbol: "mic.slash.fill"
        tint: QuilloPalette.amber
        title: qsTr("Mic muted by Tappora")
        detail: qsTr("Apps hear silence, and Tappora may not hear your %1 either. Unmute here.").arg(root.panel.noun)
        actionTitle: qsTr("Unmute")
        onActed: root.panel.unmute()
    }
    // Nothing can be granted here: the row says what is missing.
    Callout {
        objectName: "mediaKeysRow"
        visible: root.panel.needsMediaKeys
        symbol: "lock.fill"
        tint: QuilloPalette.quillo
        title: qsTr("%1 needs media keys").arg(root.panel.actionName)
        detail: qsTr("Tappora presses them through media players on the session's D-Bus, or types them on X11, and neither is here.")
    }

    TestStrip { panel: root.panel }
    GestureSection { panel: root.panel }

    // The footer: today's count and the privacy note.
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: QuilloPalette.divider }
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: qsTr("Today")
                font.pixelSize: 11
                font.weight: Font.Medium
                color: QuilloPalette.primaryText
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "todayCount"
                text: root.panel.todayCount
                font.pixelSize: 11
                color: QuilloPalette.secondaryText
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            SymbolIcon { Layout.alignment: Qt.AlignTop; symbol: "lock"; size: 11; color: QuilloPalette.secondaryText }
            Caption { text: qsTr("Your desktop may show a microphone indicator while Tappora listens. Nothing is recorded.") }
        }
    }
}
