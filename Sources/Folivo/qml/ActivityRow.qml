import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Folivo

// What the indexer is doing: a deck being read, pictures being read, a scan, or when the folders
// were last checked with a "Check Now" link.
ColumnLayout {
    id: root
    property FolivoPanelModel panel: null

    readonly property int activity: panel ? panel.activity : FolivoPanelModel.Idle
    readonly property bool reading: activity === FolivoPanelModel.Indexing || activity === FolivoPanelModel.ReadingImages

    Layout.fillWidth: true
    spacing: 6

    KitProgressBar {
        visible: root.reading
        Layout.fillWidth: true
        from: 0
        to: 1
        value: root.panel ? root.panel.progress : 0
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        KitBusyIndicator {
            visible: root.activity === FolivoPanelModel.Scanning
            running: visible
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
        }
        Text {
            objectName: "activityText"
            Layout.fillWidth: true
            text: root.panel ? root.panel.activityText : ""
            font.pixelSize: 11
            color: QuilloPalette.secondaryText
            elide: root.activity === FolivoPanelModel.Indexing ? Text.ElideMiddle : Text.ElideNone
            wrapMode: root.activity === FolivoPanelModel.ReadingImages ? Text.Wrap : Text.NoWrap
        }
        Text {
            objectName: "checkNow"
            visible: root.activity === FolivoPanelModel.Idle
            text: qsTr("Check Now")
            font.pixelSize: 11
            color: QuilloPalette.blue
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.panel.checkNow()
            }
            Accessible.role: Accessible.Link
            Accessible.name: text
        }
    }
}
