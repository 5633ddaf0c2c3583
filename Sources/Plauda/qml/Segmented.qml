import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import QuilloKit

// A segmented picker: one segment per entry, the chosen one filled. Its label is not drawn; it
// names the control for assistive technologies.
Rectangle {
    id: root
    property string label
    property var model: []
    property int currentIndex: 0
    signal activated(int index)

    implicitWidth: segments.implicitWidth + 4
    implicitHeight: 24
    radius: 6
    color: QuilloPalette.quaternaryFill
    Accessible.role: Accessible.PageTabList
    Accessible.name: label

    RowLayout {
        id: segments
        anchors.fill: parent
        anchors.margins: 2
        spacing: 2
        Repeater {
            model: root.model
            T.Button {
                required property int index
                required property string modelData
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitWidth: caption.implicitWidth + 16
                text: modelData
                checkable: true
                checked: root.currentIndex === index
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                onClicked: {
                    checked = Qt.binding(() => root.currentIndex === index)
                    root.activated(index)
                }
                contentItem: Text {
                    id: caption
                    text: parent.text
                    font.pixelSize: 11
                    font.weight: parent.checked ? Font.DemiBold : Font.Normal
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: QuilloPalette.primaryText
                }
                background: Rectangle {
                    radius: 5
                    color: parent.checked ? QuilloPalette.window : "transparent"
                }
            }
        }
    }
}
