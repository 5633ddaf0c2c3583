import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import QuilloKit

// The kit's confirmation: a card in the page's colours over a shade that dims the whole window,
// a title, a line of explanation and two buttons (Cancel, then the action). `destructive` writes
// the action in red. `confirmed` is emitted when the action is chosen.
T.Dialog {
    id: root
    property string text
    property string confirmText: qsTr("OK")
    property string cancelText: qsTr("Cancel")
    property bool destructive: false
    property string confirmButtonName
    property string cancelButtonName
    signal confirmed()

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: parent ? Math.min(280, parent.width - 32) : 280
    // A template popup has no size of its own: without this the card would be 0 high, its
    // words drawn straight over the shade.
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    modal: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 16
    topPadding: 16

    T.Overlay.modal: Rectangle { color: QuilloPalette.backdrop }

    background: Rectangle {
        radius: 10
        color: QuilloPalette.dark ? Qt.lighter(QuilloPalette.window, 1.25) : QuilloPalette.field
        border.width: 1
        border.color: QuilloPalette.divider
    }

    contentItem: ColumnLayout {
        spacing: 10
        Text {
            Layout.fillWidth: true
            text: root.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: QuilloPalette.primaryText
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            visible: root.text !== ""
            text: root.text
            font.pixelSize: 11
            color: QuilloPalette.secondaryText
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8
            Item { Layout.fillWidth: true }
            KitButton {
                objectName: root.cancelButtonName
                text: root.cancelText
                onClicked: root.reject()
            }
            KitButton {
                objectName: root.confirmButtonName
                text: root.confirmText
                destructive: root.destructive
                onClicked: {
                    root.accept()
                    root.confirmed()
                }
            }
        }
    }
}
