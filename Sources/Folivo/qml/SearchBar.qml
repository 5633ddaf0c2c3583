import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Folivo

// The search field with its symbol and the kind filter. The field takes the keyboard focus when
// it is first shown and each time the window is shown again.
Item {
    id: root
    required property SearchViewModel view
    readonly property SearchModel model: view.model

    implicitHeight: row.implicitHeight + 30 + 14

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 16
        anchors.topMargin: 30
        anchors.bottomMargin: 14
        spacing: 12

        SymbolIcon {
            symbol: "magnifyingglass"
            size: 18
            color: QuilloPalette.secondaryText
        }
        KitTextField {
            id: field
            objectName: "searchField"
            Layout.fillWidth: true
            bare: true
            font.pixelSize: 20
            placeholderText: root.view.prompt
            color: QuilloPalette.primaryText
            selectByMouse: true
            text: root.model.query
            onTextEdited: root.model.query = text
            Component.onCompleted: forceActiveFocus()

            Connections {
                target: root.model
                property int seen: root.model.focusRequest
                function onChanged() {
                    if (root.model.focusRequest !== seen) {
                        seen = root.model.focusRequest
                        field.forceActiveFocus()
                    }
                }
            }
        }
        KindFilter {
            view: root.view
        }
    }
}
