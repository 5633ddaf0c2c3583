import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import QuilloKit

// A choice of one among a few, side by side: one segment per entry of `model`, the chosen one
// filled with the suite's blue. `label` names the control for assistive technologies.
Rectangle {
    id: root
    property string label
    property var model: []
    property int currentIndex: 0
    property real fontSize: 12
    // The segments' object names, in order (for tests and assistive tools that look them up).
    property var segmentNames: []
    signal activated(int index)

    implicitWidth: segments.implicitWidth + 4
    implicitHeight: 26
    radius: 7
    color: QuilloPalette.field
    border.width: 1
    border.color: QuilloPalette.outline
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
                id: segment
                required property int index
                required property string modelData
                objectName: index < root.segmentNames.length ? root.segmentNames[index] : ""
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitWidth: caption.implicitWidth + 20
                text: modelData
                checkable: true
                checked: root.currentIndex === index
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                onClicked: {
                    checked = Qt.binding(() => root.currentIndex === index)
                    if (root.currentIndex !== index)
                        root.activated(index)
                }
                contentItem: Text {
                    id: caption
                    text: segment.text
                    font.pixelSize: root.fontSize
                    font.weight: segment.checked ? Font.DemiBold : Font.Normal
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: segment.checked ? "white" : QuilloPalette.primaryText
                }
                background: Rectangle {
                    radius: 5
                    color: segment.checked ? QuilloPalette.quillo : segment.down ? QuilloPalette.highlight : "transparent"
                }
            }
        }
    }
}
