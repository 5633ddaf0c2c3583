import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Kadrix

// The newest screenshot, large: a click copies it.
ColumnLayout {
    id: root
    property KadrixEngine engine: null
    property var entry: null
    readonly property ScreenshotStore store: engine ? engine.store : null

    Layout.fillWidth: true
    spacing: 8

    Text {
        text: qsTr("Latest")
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: QuilloPalette.primaryText
    }
    Thumb {
        id: thumb
        objectName: "latestThumb"
        store: root.store
        entryId: root.entry ? root.entry.id : ""
        aspect: 1.75
        KitToolTip {
            visible: latestArea.containsMouse
            text: qsTr("Copy this screenshot")
            delay: 600
        }
        MouseArea {
            id: latestArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: if (root.entry) root.engine.copyEntry(root.entry.id)
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        FileNameText {
            objectName: "latestName"
            Layout.fillWidth: true
            fileName: root.entry ? root.entry.fileName : ""
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        Text {
            Layout.leftMargin: 8
            // Named first so the time is told again whenever the store changes.
            text: root.entry && root.engine ? (root.store.count, root.engine.relativeTime(root.entry.added)) : ""
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
    RowLayout {
        spacing: 6
        Text {
            text: qsTr("Paste with")
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
        KeyCaps { text: root.engine ? root.engine.hotKeys.symbol + "V" : "" }
    }
}
