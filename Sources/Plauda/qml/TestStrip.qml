import QtQuick
import QtQuick.Layouts
import QuilloKit
import Plauda

// The test strip: each sharp sound slides across the track over three seconds while it fades,
// the dot lights on a new sound, and the line below says what the last attempt became. The
// track redraws at most 30 times a second, and only while listening with sounds still moving;
// the line redraws once a second.
ColumnLayout {
    id: root
    required property PlaudaPanel panel
    // Bumped by the clocks; what depends on the time passes it, with the panel's revision, so it is
    // drawn again on each tick and each change of the engine.
    property int frame: 0
    property int second: 0
    readonly property bool animating: panel.listening && panel.transientCount > 0 && moving
    property bool moving: true

    objectName: "testStrip"
    Layout.fillWidth: true
    spacing: 8

    Connections {
        target: root.panel
        // A new sound starts the clock again.
        function onChanged() { root.moving = root.panel.moving() }
    }
    Timer {
        interval: 34
        repeat: true
        running: root.animating && root.visible
        onTriggered: {
            root.frame++
            root.moving = root.panel.moving()
        }
    }
    Timer {
        interval: 1000
        repeat: true
        running: root.visible
        onTriggered: root.second++
    }

    RowLayout {
        Layout.fillWidth: true
        Text { text: qsTr("Test"); font.pixelSize: 12; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
        Item { Layout.fillWidth: true }
        Text { text: qsTr("last 3 s"); font.pixelSize: 10; color: QuilloPalette.secondaryText }
    }

    Item {
        id: track
        objectName: "track"
        Layout.fillWidth: true
        implicitHeight: 30
        readonly property var marks: root.panel.marks(width, root.frame + root.panel.revision)
        readonly property bool lit: root.panel.dotLit(root.frame + root.panel.revision)

        Accessible.role: Accessible.Graphic
        Accessible.name: root.panel.accessibleCount(root.panel.revision)

        Rectangle {
            anchors.fill: parent
            radius: 6
            color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.05)
            border.width: 1
            border.color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.08)
        }
        Repeater {
            model: 5
            Rectangle {
                required property int index
                x: track.width * (index + 1) / 6
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 8
                color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.07)
            }
        }
        Repeater {
            objectName: "marks"
            model: track.marks
            Rectangle {
                required property var modelData
                x: modelData.offset
                anchors.verticalCenter: parent.verticalCenter
                width: 4
                height: 18
                radius: 2
                color: QuilloPalette.quillo
                opacity: modelData.opacity
            }
        }
        Rectangle {
            objectName: "liveDot"
            x: track.width - 10
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: track.lit ? QuilloPalette.quillo
                 : Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b,
                           root.panel.listening ? 0.25 : 0.12)
        }
    }

    RowLayout {
        id: result
        readonly property var line: root.panel.resultLine(root.second + root.panel.revision)
        Layout.fillWidth: true
        spacing: 5
        SymbolIcon {
            visible: result.line.kind !== "hint"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            symbol: result.line.kind === "gesture" ? "checkmark.circle.fill" : "xmark.circle.fill"
            size: 12
            color: result.line.kind === "gesture" ? QuilloPalette.blue : QuilloPalette.amber
        }
        Text {
            objectName: "resultLine"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font.pixelSize: 11
            textFormat: Text.StyledText
            color: result.line.kind === "gesture" ? QuilloPalette.primaryText : QuilloPalette.secondaryText
            text: result.line.kind === "gesture"
                  ? root.escaped(result.line.text) + "<font color=\"" + root.hex(QuilloPalette.secondaryText) + "\"> \u00b7 "
                    + result.line.age + "</font>"
                  : root.escaped(result.line.text)
        }
    }

    function hex(c) {
        const part = v => ("0" + Math.round(v * 255).toString(16)).slice(-2)
        return "#" + part(c.r) + part(c.g) + part(c.b)
    }
    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}
