import QtQuick
import QtQuick.Layouts
import QuilloKit
import Pristo

// Shown when Pristo cannot read the clipboard of other apps, with what is missing. This desktop
// has no settings pane that grants it, so there is no button to one.
InsetBox {
    id: root
    property ClipboardWatcher watcher: null

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 24

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8
        RowLayout {
            spacing: 6
            SymbolIcon { symbol: "hand.raised.fill"; size: 12; color: QuilloPalette.primaryText }
            Text {
                text: root.watcher && root.watcher.access === ClipboardWatcher.Ask ? qsTr("Clipboard access is set to Ask")
                                                                                   : qsTr("Clipboard access is off")
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: QuilloPalette.primaryText
            }
        }
        Text {
            objectName: "accessText"
            Layout.fillWidth: true
            text: qsTr("Pristo reads the clipboard only right after you copy. %1 Until then, copies are left as they are.")
                      .arg(root.watcher ? root.watcher.accessProblem : "")
            wrapMode: Text.Wrap
            font.pixelSize: 10
            color: QuilloPalette.secondaryText
        }
    }
}
