import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Pristo

// The last copy Pristo rewrote: what kind it was, where and when it was copied, the text as
// written back (or the original once put back), what was changed, and the button that puts the
// original back. Copied text is shown as plain text, never read as markup.
ColumnLayout {
    id: root
    property ClipboardWatcher watcher: null

    readonly property bool restored: watcher !== null && watcher.lastRestored
    readonly property string title: {
        if (!watcher)
            return ""
        if (watcher.lastRestored)
            return qsTr("Original put back")
        switch (watcher.lastKind) {
        case ClipboardWatcher.Link:
            return qsTr("Last link, cleaned")
        case ClipboardWatcher.Command:
            return qsTr("Last command, fixed")
        case ClipboardWatcher.Markdown:
            return qsTr("Last AI answer, cleaned")
        default:
            return qsTr("Last copy, cleaned")
        }
    }
    readonly property int count: watcher ? watcher.cleanedToday : 0

    Layout.fillWidth: true
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        Text {
            objectName: "title"
            text: root.title
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "source"
            Layout.maximumWidth: 200
            text: root.watcher ? root.watcher.lastAppName + " \u00B7 " + root.watcher.lastWhen : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }

    InsetBox {
        Layout.fillWidth: true
        implicitHeight: preview.implicitHeight + 20
        Text {
            id: preview
            objectName: "preview"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 10
            text: root.watcher ? (root.restored ? root.watcher.lastOriginal : root.watcher.lastText) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 6
            elide: Text.ElideRight
            font.family: "monospace"
            font.pixelSize: 11
            color: QuilloPalette.primaryText
        }
    }

    ColumnLayout {
        objectName: "report"
        visible: !root.restored
        Layout.fillWidth: true
        spacing: 3
        Repeater {
            model: root.watcher ? root.watcher.lastParts : []
            delegate: RowLayout {
                required property string modelData
                Layout.fillWidth: true
                spacing: 5
                SymbolIcon { symbol: "checkmark"; size: 10; color: QuilloPalette.secondaryText }
                Text {
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 10
                    color: QuilloPalette.secondaryText
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Text {
            text: root.count === 1 ? qsTr("1 copy cleaned today") : qsTr("%1 copies cleaned today").arg(root.count)
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
        Item { Layout.fillWidth: true }
        QuickButton {
            id: putBack
            objectName: "putBack"
            text: qsTr("Put Back Original")
            enabled: root.watcher !== null && root.watcher.canRestore
            opacity: enabled ? 1.0 : 0.5
            help: root.watcher && root.watcher.restoreNote !== "" ? root.watcher.restoreNote
                                                                : qsTr("Puts the text back on the clipboard exactly as you copied it")
            onClicked: root.watcher.restoreOriginal()
        }
    }
    // Why the button does nothing now.
    Text {
        objectName: "restoreNote"
        visible: text !== ""
        Layout.fillWidth: true
        text: root.watcher ? root.watcher.restoreNote : ""
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignRight
        font.pixelSize: 10
        color: QuilloPalette.secondaryText
    }
}
