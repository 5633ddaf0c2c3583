import QtQuick
import QtQuick.Layouts
import QuilloKit
import Folivo

// The search window's content: the bar, the results beside the inspector (or a waiting state),
// and the status bar.
Rectangle {
    id: root
    required property SearchViewModel view

    color: QuilloPalette.window
    implicitWidth: 1000
    implicitHeight: 640

    Binding {
        target: root.view
        property: "markColor"
        value: QuilloPalette.blue
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SearchBar {
            view: root.view
            Layout.fillWidth: true
        }
        Divider {}
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Placeholder {
                objectName: "placeholder"
                anchors.fill: parent
                visible: root.view.content !== "results"
                symbol: root.view.placeholderSymbol
                title: root.view.placeholderTitle
                message: root.view.placeholderMessage
                working: root.view.content === "looking"
            }
            RowLayout {
                anchors.fill: parent
                spacing: 0
                visible: root.view.content === "results"

                ResultsGrid {
                    view: root.view
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
                Divider {
                    vertical: true
                }
                Inspector {
                    view: root.view
                    Layout.preferredWidth: 340
                    Layout.fillHeight: true
                }
            }
        }
        Divider {}
        StatusBar {
            view: root.view
            Layout.fillWidth: true
        }
    }
}
