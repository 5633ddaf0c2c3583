import QtQuick
import QtQuick.Layouts
import QuilloKit
import Pristo

// Whether copies are being cleaned, and which. The "Clean copies" switch is the stand-alone app's
// own; in the suite the header's switch turns the tool on and off instead.
RowLayout {
    id: root
    property ClipboardWatcher watcher: null
    property SuiteContext quilloSuite: null

    readonly property bool paused: watcher !== null && watcher.isPaused
    readonly property string subtitle: {
        if (!watcher)
            return ""
        if (watcher.isPaused)
            return qsTr("Copies stay exactly as copied.")
        if (watcher.flattensMarkdown)
            return qsTr("Terminals, AI chats, links and commands")
        if (watcher.cleansLinks || watcher.fixesCommands)
            return qsTr("Terminals, links and commands")
        return qsTr("GNOME Terminal, Konsole, kitty and %1 more").arg(watcher.otherTargetApps)
    }

    Layout.fillWidth: true
    spacing: 10

    Rectangle {
        width: 8
        height: 8
        radius: 4
        color: root.paused ? QuilloPalette.secondaryText : QuilloPalette.blue
        opacity: root.paused ? 0.5 : 1.0
        Accessible.ignored: true
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1
        Text {
            text: root.paused ? qsTr("Paused") : qsTr("Cleaning copies")
            font.pixelSize: 12
            font.weight: Font.Medium
            color: QuilloPalette.primaryText
        }
        Text {
            objectName: "subtitle"
            Layout.fillWidth: true
            text: root.subtitle
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
    MiniSwitch {
        objectName: "cleanCopies"
        visible: root.quilloSuite === null
        text: qsTr("Clean copies")
        checked: !root.paused
        onToggled: {
            root.watcher.isPaused = !checked
            checked = Qt.binding(() => !root.paused)
        }
    }
}
