import QtQuick
import QtQuick.Layouts
import QuilloKit
import Kadrix

// The main page: the card while keys cannot be typed here, the latest screenshot and the recent
// ones (or the empty state), and the paster's notice.
ColumnLayout {
    id: root
    property KadrixEngine engine: null
    readonly property ScreenshotStore store: engine ? engine.store : null
    readonly property Paster paster: engine ? engine.paster : null
    readonly property var entries: store ? store.entries : []

    Layout.fillWidth: true
    spacing: 14

    X11Row {
        visible: root.paster !== null && !root.paster.accessibilityGranted
        engine: root.engine
    }

    ColumnLayout {
        objectName: "emptyState"
        visible: root.entries.length === 0
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        spacing: 6
        Text {
            text: qsTr("No screenshots yet")
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Take a screenshot (Print Screen) and it shows up here. Kadrix is watching %1.")
                      .arg(root.store ? root.store.displayFolder : "")
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: QuilloPalette.secondaryText
        }
    }

    LatestView {
        visible: root.entries.length >= 1
        engine: root.engine
        entry: root.entries.length >= 1 ? root.entries[0] : null
    }
    RecentGrid {
        visible: root.entries.length >= 2
        engine: root.engine
        entries: root.entries.slice(1)
    }

    RowLayout {
        visible: root.paster !== null && root.paster.notice !== ""
        Layout.fillWidth: true
        spacing: 6
        SymbolIcon { Layout.alignment: Qt.AlignTop; symbol: "checkmark.circle.fill"; size: 11; color: QuilloPalette.secondaryText }
        Text {
            objectName: "notice"
            Layout.fillWidth: true
            text: root.paster ? root.paster.notice : ""
            wrapMode: Text.Wrap
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
}
