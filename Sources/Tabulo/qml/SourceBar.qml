import QtQuick
import QtQuick.Layouts
import QuilloKit
import Tabulo

// The folder being tidied, above the panel's body: the picker and the folder's path.
RowLayout {
    id: root
    property SourceModel source: null

    Layout.fillWidth: true
    Layout.leftMargin: 16
    Layout.rightMargin: 16
    Layout.topMargin: 8
    Layout.bottomMargin: 8
    spacing: 8

    SourcePicker { objectName: "sourcePicker"; source: root.source }
    SourcePath {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
        path: root.source ? root.source.path : ""
    }
}
