import QtQuick
import QtQuick.Layouts
import QuilloKit

// The switch that opens the running app at login. Shows nothing on a suite tool page.
ColumnLayout {
    id: root
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    property bool row: false

    readonly property LoginItemSwitch login: quilloApp ? quilloApp.loginItem : null
    readonly property string label: qsTr("Open %1 at login").arg(quilloApp ? quilloApp.app.name : "")

    visible: quilloSuite === null && login !== null
    spacing: 4
    Component.onCompleted: if (login) login.reload()

    RowLayout {
        visible: root.row
        Layout.fillWidth: true
        Text {
            text: root.label
            font.pointSize: 9.375
            font.weight: Font.Medium
            color: QuilloPalette.primaryText
        }
        Item { Layout.fillWidth: true }
        MiniSwitch {
            text: root.label
            checked: root.login ? root.login.enabled : false
            onToggled: {
                root.login.enabled = checked
                checked = Qt.binding(() => root.login ? root.login.enabled : false)
            }
        }
    }
    MiniSwitch {
        visible: !root.row
        showsLabel: true
        trackWidth: 30
        trackHeight: 17
        text: root.label
        checked: root.login ? root.login.enabled : false
        onToggled: {
            root.login.enabled = checked
            checked = Qt.binding(() => root.login ? root.login.enabled : false)
        }
    }
    Text {
        visible: root.login !== null && root.login.error !== ""
        Layout.fillWidth: true
        text: root.login ? root.login.error : ""
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: QuilloPalette.amber
    }
}
