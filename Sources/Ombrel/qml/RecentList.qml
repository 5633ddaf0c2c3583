import QtQuick
import QtQuick.Layouts
import QuilloKit
import Ombrel

// Today's counts over the last five masked pastes, newest first.
ColumnLayout {
    id: root
    property Guardian guardian
    property date now: new Date()

    Layout.fillWidth: true
    spacing: 10

    Text {
        text: root.guardian ? PanelTexts.todayLine(root.guardian.secretsToday, root.guardian.pastesToday) : ""
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: QuilloPalette.primaryText
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight
        radius: 6
        color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.04)
        border.width: 1
        border.color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.1)

        ColumnLayout {
            id: rows
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 0
            Repeater {
                model: root.guardian ? root.guardian.recent : []
                delegate: ColumnLayout {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 0
                    Divider { visible: index >= 1 }
                    RecentRow {
                        Layout.topMargin: 8
                        Layout.bottomMargin: 8
                        guardian: root.guardian
                        paste: modelData
                        isLatest: index === 0
                        now: root.now
                    }
                }
            }
        }
    }
}
