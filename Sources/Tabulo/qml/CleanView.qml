import QtQuick
import QtQuick.Layouts
import QuilloKit
import Tabulo

// The loose files grouped by rule, the installers of installed apps, the Clean button and the
// status line; or, with nothing to put away, the empty state.
ColumnLayout {
    id: root
    property DesktopCleaner cleaner: null

    Layout.fillWidth: true
    spacing: 14

    CleanViewModel { id: view; cleaner: root.cleaner }

    // Empty state.
    RowLayout {
        visible: view.total === 0
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        spacing: 12
        SymbolIcon { Layout.preferredWidth: size; Layout.preferredHeight: size; symbol: "checkmark.circle.fill"; size: 28; color: QuilloPalette.blue }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: view.emptyHeadline
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: QuilloPalette.primaryText
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: view.emptyDetail
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: QuilloPalette.secondaryText
            }
        }
    }

    Text {
        visible: view.total > 0
        text: view.title
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: QuilloPalette.primaryText
    }
    Rectangle {
        visible: view.total > 0
        Layout.fillWidth: true
        implicitHeight: list.implicitHeight
        radius: 8
        color: Qt.rgba(QuilloPalette.quaternaryFill.r, QuilloPalette.quaternaryFill.g, QuilloPalette.quaternaryFill.b,
                       QuilloPalette.quaternaryFill.a * 0.5)
        ColumnLayout {
            id: list
            width: parent.width
            spacing: 0
            Repeater {
                model: view.rows
                delegate: ColumnLayout {
                    id: entry
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 0
                    RuleRow { row: entry.modelData }
                    // Under every rule row but the last, unless the installed row follows.
                    Divider {
                        indent: 36
                        visible: entry.index < view.rows.length - 1 || view.installedCount > 0
                    }
                }
            }
            InstalledRow {
                visible: view.installedCount > 0
                count: view.installedCount
                preview: view.installedPreview
                help: view.installedHelp
            }
        }
    }
    Text {
        visible: view.total > 0 && view.otherText !== ""
        Layout.fillWidth: true
        text: view.otherText
        wrapMode: Text.Wrap
        font.pixelSize: 10
        color: QuilloPalette.secondaryText
    }
    InstalledHint {
        visible: view.total > 0 && view.keptCount > 0
        text: view.keptText
        onTrashThemInstead: view.trashThemInstead()
    }

    PrimaryButton {
        id: cleanButton
        text: view.cleanTitle
        enabled: view.total > 0
        onClicked: view.clean()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.visible && cleanButton.enabled
        onActivated: view.clean()
    }

    StatusLine { cleaner: root.cleaner }
}
