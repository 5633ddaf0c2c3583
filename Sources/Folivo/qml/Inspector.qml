import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Folivo

// The selected slide large with the words marked, its title and place, the text-only warning,
// where the query was found, its notes, and the actions; a faint empty panel without one.
Rectangle {
    id: root
    required property SearchViewModel view
    color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.025)

    Text {
        objectName: "emptyText"
        anchors.centerIn: parent
        visible: !root.view.hasSlide
        text: root.view.emptyText
        font.pixelSize: 13
        color: QuilloPalette.secondaryText
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: root.view.hasSlide

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            // Always on: a long title or notes push the actions' neighbours out of sight, and the bar
            // says so (it hides while everything fits).
            ScrollBar.vertical: KitScrollBar { parent: scroll; x: scroll.width - width; height: scroll.height; policy: ScrollBar.AlwaysOn }
            ScrollBar.horizontal: KitScrollBar { parent: scroll; policy: ScrollBar.AlwaysOff }

            ColumnLayout {
                width: scroll.availableWidth - 32
                x: 16
                y: 16
                spacing: 14

                SlideThumb {
                    id: thumb
                    objectName: "largePicture"
                    Layout.fillWidth: true
                    Layout.preferredHeight: width * 9 / 16
                    view: root.view
                    source: root.view.previewSource
                    highlights: root.view.highlights
                    KitToolTip {
                        visible: thumbHover.hovered
                        text: "Drag the slide into any app"
                        delay: 600
                    }
                    HoverHandler {
                        id: thumbHover
                    }
                    MouseArea {
                        anchors.fill: parent
                        property point pressedAt
                        property bool dragging: false
                        onPressed: mouse => {
                            pressedAt = Qt.point(mouse.x, mouse.y)
                            dragging = false
                        }
                        onPositionChanged: mouse => {
                            if (!pressed || dragging)
                                return
                            if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) > 8) {
                                dragging = true
                                root.view.drag(root.view.model.selection, thumb)
                            }
                        }
                    }
                }
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Text {
                        objectName: "slideTitle"
                        Layout.fillWidth: true
                        text: root.view.slideTitle
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: QuilloPalette.primaryText
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "slidePlace"
                        Layout.fillWidth: true
                        text: root.view.slidePlace
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: QuilloPalette.secondaryText
                        elide: Text.ElideMiddle
                        maximumLineCount: 2
                    }
                    Text {
                        objectName: "slideKind"
                        Layout.fillWidth: true
                        text: root.view.slideKind
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: QuilloPalette.secondaryText
                    }
                }
                RowLayout {
                    objectName: "warning"
                    visible: root.view.warning.length > 0
                    spacing: 6
                    Layout.fillWidth: true
                    SymbolIcon {
                        symbol: "exclamationmark.triangle"
                        size: 12
                        color: QuilloPalette.amber
                        Layout.alignment: Qt.AlignTop
                    }
                    Text {
                        Layout.fillWidth: true
                        text: root.view.warning
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: QuilloPalette.amber
                        wrapMode: Text.Wrap
                    }
                }
                Excerpt {
                    objectName: "matchExcerpt"
                    Layout.fillWidth: true
                    visible: root.view.matchLabel.length > 0
                    label: root.view.matchLabel
                    markup: root.view.matchText
                }
                Excerpt {
                    objectName: "notesExcerpt"
                    Layout.fillWidth: true
                    visible: root.view.notesLabel.length > 0
                    label: root.view.notesLabel
                    markup: root.view.notesText
                    full: true
                }
                Item {
                    implicitHeight: 2
                }
            }
        }
        Divider {}
        Actions {
            view: root.view
            Layout.fillWidth: true
            Layout.margins: 16
        }
    }
}
