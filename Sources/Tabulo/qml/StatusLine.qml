import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Tabulo

// What the last clean or undo did, or when the clean that can still be undone happened.
RowLayout {
    id: root
    property DesktopCleaner cleaner: null

    visible: line.state !== StatusLineModel.Nothing
    Layout.fillWidth: true
    spacing: 8

    StatusLineModel { id: line; cleaner: root.cleaner }

    SymbolIcon { Layout.preferredWidth: size; Layout.preferredHeight: size;
        visible: line.symbol !== ""
        symbol: line.symbol || "circle"
        size: 14
        color: line.state === StatusLineModel.Undone ? QuilloPalette.secondaryText
             : line.warning ? QuilloPalette.amber : QuilloPalette.blue
    }
    Text {
        Layout.fillWidth: true
        textFormat: Text.StyledText
        text: {
            const plain = line.text.replace(/&/g, "&amp;").replace(/</g, "&lt;")
            if (line.failedText === "")
                return plain
            return plain + "<font color=\"" + QuilloPalette.amber + "\">" + line.failedText + "</font>"
        }
        wrapMode: Text.Wrap
        font.pixelSize: line.state === StatusLineModel.LastClean ? 10 : 12
        color: line.state === StatusLineModel.Cleaned ? QuilloPalette.primaryText : QuilloPalette.secondaryText
    }
    QuickButton {
        id: undoButton
        visible: line.showsUndo
        text: qsTr("Undo")
        onClicked: line.undo()
    }
    Shortcut {
        sequence: "Ctrl+Z"
        enabled: undoButton.visible && root.visible
        onActivated: line.undo()
    }
}
