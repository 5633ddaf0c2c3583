import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Kadrix

// The pair of keys the ten shortcuts use. Choosing one stores it and takes the shortcuts again.
RowLayout {
    id: root
    property HotKeys hotKeys: null
    readonly property var choices: hotKeys ? hotKeys.choices : []

    spacing: 8
    Text { text: qsTr("Keys"); font.pixelSize: 12; color: QuilloPalette.primaryText }
    KitComboBox {
        id: picker
        objectName: "modifierPicker"
        implicitContentWidthPolicy: ComboBox.WidestText
        model: root.choices.map(c => c.symbol + "V / 1\u20139")
        currentIndex: root.hotKeys ? root.choices.findIndex(c => c.mask === root.hotKeys.modifierMask) : 0
        onActivated: index => root.hotKeys.modifierMask = root.choices[index].mask
    }
}
