import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Folivo

// What the library is doing (or how much it holds) and the window's gestures.
Item {
    id: root
    required property SearchViewModel view
    implicitHeight: 28

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8

        KitBusyIndicator {
            visible: root.view.busy
            running: root.view.busy
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
        }
        Text {
            objectName: "activityText"
            Layout.fillWidth: true
            text: root.view.activityText
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: QuilloPalette.secondaryText
            elide: Text.ElideMiddle
        }
        Text {
            text: root.view.gestureHint
            font.pixelSize: 11
            color: QuilloPalette.secondaryText
        }
    }
}
