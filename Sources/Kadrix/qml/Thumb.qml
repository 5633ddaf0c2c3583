import QtQuick
import QtQuick.Layouts
import QuilloKit
import Kadrix

// The picture of one screenshot in a box of the given aspect, as wide as its place allows: the
// store's thumbnail, or a grey placeholder until the store has one.
Item {
    id: root
    property ScreenshotStore store: null
    property string entryId
    property real aspect: 1.5

    Layout.fillWidth: true
    Layout.preferredHeight: width / aspect
    implicitWidth: 80
    implicitHeight: width / aspect

    ShotThumbnail {
        id: picture
        objectName: "thumbnail"
        anchors.fill: parent
        radius: 6
        // Named first so the picture follows every thumbnail the store makes.
        image: root.store ? (root.store.thumbnailCount, root.store.thumbnail(root.entryId)) : undefined
        placeholder: Qt.rgba(QuilloPalette.secondaryText.r, QuilloPalette.secondaryText.g, QuilloPalette.secondaryText.b, 0.15)
    }
    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.14)
    }
}
