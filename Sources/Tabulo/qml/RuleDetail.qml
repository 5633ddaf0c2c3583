import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Tabulo

// One rule: its name, the folder its files go to, and its file types.
ScrollView {
    id: root
    property RulesEditorModel editor: null

    contentWidth: availableWidth
    clip: true
    ScrollBar.vertical: KitScrollBar { parent: root; x: root.width - width; height: root.height; policy: ScrollBar.AlwaysOn }
    ScrollBar.horizontal: KitScrollBar { parent: root; policy: ScrollBar.AlwaysOff }

    ColumnLayout {
        width: root.availableWidth - 40
        x: 20
        y: 20
        spacing: 22

        // Name.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Heading { text: qsTr("Name") }
            KitTextField {
                id: nameField
                Layout.fillWidth: true
                Layout.maximumWidth: 280
                placeholderText: qsTr("Rule name")
                Component.onCompleted: text = root.editor.name
                onTextEdited: root.editor.rename(text)
            }
            Text {
                visible: root.editor.nameProblem !== ""
                Layout.fillWidth: true
                text: root.editor.nameProblem
                wrapMode: Text.Wrap
                font.pixelSize: 10
                color: QuilloPalette.amber
            }
        }

        // Destination.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Heading { text: qsTr("Move matching files to") }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: box.implicitHeight + 20
                radius: 7
                color: Qt.rgba(QuilloPalette.quaternaryFill.r, QuilloPalette.quaternaryFill.g, QuilloPalette.quaternaryFill.b,
                               QuilloPalette.quaternaryFill.a * 0.5)
                RowLayout {
                    id: box
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 8
                    SymbolIcon { Layout.preferredWidth: size; Layout.preferredHeight: size; symbol: "folder.fill"; size: 15; color: QuilloPalette.quillo }
                    TextEdit {
                        Layout.fillWidth: true
                        text: root.editor.destination
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.NoWrap
                        clip: true
                        font.pixelSize: 13
                        font.family: "monospace"
                        color: QuilloPalette.primaryText
                    }
                    QuickButton {
                        text: qsTr("Choose\u2026")
                        onClicked: root.editor.chooseDestination()
                    }
                    QuickButton {
                        visible: root.editor.hasCustomDestination
                        text: qsTr("Use Default")
                        help: root.editor.useDefaultHelp
                        onClicked: root.editor.useDefaultDestination()
                    }
                    PlainIconButton {
                        symbol: "magnifyingglass"
                        symbolSize: 13
                        frameSize: 22
                        help: qsTr("Show in File Manager")
                        Accessible.name: help
                        enabled: root.editor.canShowDestination
                        opacity: enabled ? 1.0 : 0.4
                        onClicked: root.editor.showDestination()
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                SymbolIcon { Layout.preferredWidth: size; Layout.preferredHeight: size;
                    visible: root.editor.needsAttention
                    Layout.alignment: Qt.AlignTop
                    symbol: "exclamationmark.triangle.fill"
                    size: 11
                    color: QuilloPalette.amber
                }
                Text {
                    Layout.fillWidth: true
                    text: root.editor.destinationCaption
                    wrapMode: Text.Wrap
                    font.pixelSize: 10
                    color: root.editor.needsAttention ? QuilloPalette.amber : QuilloPalette.secondaryText
                }
            }
        }

        // File types.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Heading { text: qsTr("File types") }
            Text {
                visible: root.editor.extensions.length === 0
                Layout.fillWidth: true
                text: qsTr("No file types yet. This rule won't move anything until you add some.")
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: QuilloPalette.secondaryText
            }
            // The chips in their order, a row's chips on its top edge, 6 apart along and between rows.
            FlowLayout {
                visible: root.editor.extensions.length > 0
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 6
                lineSpacing: 6
                alignment: Qt.AlignTop
                Repeater {
                    model: root.editor.extensions
                    delegate: ExtensionChip {
                        required property string modelData
                        ext: modelData
                        onRemove: root.editor.removeType(modelData)
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                KitTextField {
                    Layout.fillWidth: true
                    Layout.maximumWidth: 280
                    placeholderText: qsTr("Add types, e.g. mov, mp4, mkv")
                    text: root.editor.newTypes
                    onTextEdited: root.editor.newTypes = text
                    onAccepted: root.editor.addTypes()
                }
                QuickButton {
                    text: qsTr("Add")
                    enabled: root.editor.canAdd
                    opacity: enabled ? 1.0 : 0.5
                    onClicked: root.editor.addTypes()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                SymbolIcon { Layout.preferredWidth: size; Layout.preferredHeight: size;
                    visible: root.editor.note !== ""
                    Layout.alignment: Qt.AlignTop
                    symbol: "arrow.right.arrow.left"
                    size: 11
                    color: QuilloPalette.secondaryText
                }
                Text {
                    Layout.fillWidth: true
                    text: root.editor.note !== "" ? root.editor.note
                        : qsTr("Each file type belongs to one rule. Adding a type that's already used moves it here.")
                    wrapMode: Text.Wrap
                    font.pixelSize: 10
                    color: QuilloPalette.secondaryText
                }
            }
        }
    }
}
