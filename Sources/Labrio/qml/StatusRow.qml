import QtQuick
import QtQuick.Layouts
import QuilloKit
import Labrio

// Whether Labrio is watching, and where. The pause switch is the stand-alone app's own; in the
// suite the header's switch turns the tool on and off instead.
RowLayout {
    id: root
    property ShotEngine engine: null
    property SuiteContext quilloSuite: null
    readonly property bool paused: engine !== null && engine.paused

    Layout.fillWidth: true
    spacing: 10

    Rectangle {
        width: 8
        height: 8
        radius: 4
        color: root.paused ? QuilloPalette.secondaryText : QuilloPalette.blue
        Accessible.ignored: true
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1
        Text {
            objectName: "stateTitle"
            text: {
                if (!root.engine)
                    return ""
                if (root.engine.working >= 1)
                    return qsTr("Reading screenshot…")
                return root.paused ? qsTr("Paused") : qsTr("Watching for new screenshots")
            }
            font.pixelSize: 12
            font.weight: Font.Medium
            color: QuilloPalette.primaryText
        }
        Text {
            Layout.fillWidth: true
            text: root.engine ? root.engine.displayFolder : ""
            elide: Text.ElideMiddle
            font.family: "monospace"
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
    MiniSwitch {
        objectName: "pauseSwitch"
        visible: root.quilloSuite === null
        checked: !root.paused
        help: root.paused ? qsTr("Resume renaming") : qsTr("Pause renaming")
        onToggled: {
            root.engine.paused = !checked
            checked = Qt.binding(() => !root.paused)
        }
    }
}
