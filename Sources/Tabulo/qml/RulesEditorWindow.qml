import QtQuick
import QtQuick.Window
import QuilloKit
import Tabulo

// The rules editor's window. Closing it only hides it, so the editor keeps its state.
Window {
    id: root
    required property RulesEditorModel editor

    width: 680
    height: 460
    minimumWidth: 620
    minimumHeight: 400
    title: qsTr("Tabulo Rules")
    color: QuilloPalette.window

    onVisibleChanged: if (visible) editor.appear()

    RulesEditor {
        anchors.fill: parent
        editor: root.editor
    }
}
