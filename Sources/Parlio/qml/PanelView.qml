import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Parlio

// Parlio's panel: the header, then the settings page while its button is on, else the page the
// engine's state picks (the live call, or the idle page with the last call and the week). The
// suite hands it the tool; the stand-alone app, which has no tool, hands it the engine. What
// each page shows is decided by ParlioPanel; this file only lays it out.
ColumnLayout {
    id: root
    property ParlioTool tool: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    property TalkEngine engine: tool ? tool.engine : null
    property bool showingSettings: false
    readonly property bool onScreen: Window.window !== null && Window.window.visible

    objectName: "parlioPanel"
    width: 340
    spacing: 0

    ParlioPanel {
        id: parlio
        engine: root.engine
    }
    onOnScreenChanged: if (onScreen) parlio.refresh()

    component Caption: Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: QuilloPalette.secondaryText
    }
    component Rows: ColumnLayout {
        id: rows
        property var items: []
        Layout.fillWidth: true
        spacing: 0
        Repeater {
            model: rows.items
            delegate: ColumnLayout {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 0
                Rectangle {
                    visible: index > 0
                    Layout.fillWidth: true
                    Layout.leftMargin: 10
                    implicitHeight: 1
                    color: QuilloPalette.divider
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 6
                    Layout.leftMargin: 10
                    Layout.rightMargin: 10
                    Text { text: modelData.title; font.pixelSize: 12; color: QuilloPalette.secondaryText }
                    Item { Layout.fillWidth: true }
                    Text { text: modelData.value; font.pixelSize: 12; font.family: "monospace"; color: QuilloPalette.primaryText }
                    KitToolTip {
                        visible: modelData.help !== "" && hover.hovered
                        text: modelData.help
                    }
                    HoverHandler { id: hover }
                }
            }
        }
    }

    PanelHeader {
        quilloSuite: root.quilloSuite
        quilloApp: root.quilloApp
        showsSettings: true
        showingSettings: root.showingSettings
        onSettingsToggled: root.showingSettings = !root.showingSettings
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: QuilloPalette.divider }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 0

        // Settings.
        ColumnLayout {
            objectName: "settingsPage"
            visible: root.showingSettings
            Layout.fillWidth: true
            spacing: 14
            Text { text: qsTr("Settings"); font.pixelSize: 15; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
            OpenAtLoginToggle { quilloSuite: root.quilloSuite; quilloApp: root.quilloApp }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: QuilloPalette.divider }
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                MiniSwitch {
                    objectName: "showShare"
                    showsLabel: true
                    text: qsTr("Show my share in the tray")
                    checked: parlio.showsShare
                    onToggled: parlio.showsShare = checked
                }
                Caption { Layout.leftMargin: 34; text: qsTr("During a call, the tray shows your share of the talking next to the icon.") }
            }
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                MiniSwitch {
                    objectName: "includeBrowsers"
                    showsLabel: true
                    text: qsTr("Measure calls in browsers")
                    checked: parlio.includesBrowsers
                    onToggled: parlio.includesBrowsers = checked
                }
                Caption { Layout.leftMargin: 34; text: qsTr("Google Meet, Teams on the web and other calls in Chrome, Chromium, Firefox, Edge and Brave. Only while the browser has the mic open.") }
            }
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                RowLayout {
                    Text { text: qsTr("Nudge me above"); font.pixelSize: 12; color: QuilloPalette.primaryText }
                    KitComboBox {
                        objectName: "nudgePicker"
                        readonly property var values: [0, 50, 60, 70]
                        model: [qsTr("Off"), "50%", "60%", "70%"]
                        currentIndex: values.indexOf(parlio.nudgeAt)
                        onActivated: index => parlio.nudgeAt = values[index]
                    }
                }
                Caption { text: qsTr("The ring turns orange once you've talked for 2 minutes and your share is above this.") }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: QuilloPalette.divider }
            ShareStatsRow { quilloApp: root.quilloApp; content: parlio.weekCard }
            RowLayout {
                Layout.fillWidth: true
                Caption { Layout.fillWidth: true; text: parlio.historyLine }
                KitButton {
                    objectName: "clearHistory"
                    text: qsTr("Clear History…")
                    enabled: parlio.historyCount > 0
                    onClicked: confirm.open()
                }
            }
            KitDialog {
                id: confirm
                objectName: "clearDialog"
                title: parlio.clearTitle
                confirmText: qsTr("Clear History")
                confirmButtonName: "confirmClear"
                cancelButtonName: "cancelClear"
                destructive: true
                onConfirmed: parlio.clearHistory()
            }
            RowLayout {
                Layout.fillWidth: true
                SymbolIcon { symbol: "lock"; color: QuilloPalette.secondaryText; size: 12 }
                Caption { text: qsTr("Parlio checks how loud your mic and the call app are, 10 times a second. It never records, transcribes or saves audio, and nothing is sent anywhere.") }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: QuilloPalette.divider }
            KitButton {
                Layout.alignment: Qt.AlignRight
                text: qsTr("Done")
                onClicked: root.showingSettings = false
            }
            Shortcut { sequence: "Escape"; enabled: root.showingSettings; onActivated: root.showingSettings = false }
        }

        // Access to the microphone: on Linux the sound server asks nothing, so these pages show
        // only if a future backend reports otherwise.
        ColumnLayout {
            visible: !root.showingSettings && parlio.page === ParlioPanel.Onboarding
            Layout.fillWidth: true
            spacing: 12
            Text { text: qsTr("Allow the microphone"); font.pixelSize: 15; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
            Caption { text: qsTr("During a call, Parlio checks how loud your microphone is, 10 times a second, to tell when you're talking. It never records, transcribes or saves audio.") }
            PrimaryButton { text: qsTr("Allow Microphone"); onClicked: parlio.requestMicAccess() }
        }
        ColumnLayout {
            visible: !root.showingSettings && parlio.page === ParlioPanel.Denied
            Layout.fillWidth: true
            spacing: 12
            Text { text: qsTr("Microphone access is off"); font.pixelSize: 13; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
            Caption { text: qsTr("Parlio can't tell when you're talking.") }
            PrimaryButton {
                visible: parlio.soundSettingsButton !== ""
                text: parlio.soundSettingsButton
                onClicked: parlio.openSoundSettings()
            }
        }

        // The live call.
        ColumnLayout {
            objectName: "livePage"
            visible: !root.showingSettings && parlio.page === ParlioPanel.Live
            Layout.fillWidth: true
            spacing: 14
            RowLayout {
                Layout.fillWidth: true
                Rectangle { width: 7; height: 7; radius: 3.5; color: QuilloPalette.blue }
                Text { objectName: "liveTitle"; text: parlio.liveTitle; font.pixelSize: 12; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
                Item { Layout.fillWidth: true }
                Text { text: parlio.elapsed; font.pixelSize: 12; font.family: "monospace"; color: QuilloPalette.secondaryText }
            }
            RowLayout {
                spacing: 18
                Item {
                    objectName: "shareRing"
                    implicitWidth: 112
                    implicitHeight: 112
                    Accessible.name: parlio.ringLabel
                    Canvas {
                        id: ring
                        anchors.fill: parent
                        readonly property real share: Math.max(0, parlio.share)
                        readonly property color arc: parlio.overNudge ? QuilloPalette.amber : QuilloPalette.quillo
                        onShareChanged: requestPaint()
                        onArcChanged: requestPaint()
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            ctx.lineWidth = 12
                            ctx.strokeStyle = Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.1)
                            ctx.beginPath(); ctx.arc(56, 56, 50, 0, 2 * Math.PI); ctx.stroke()
                            if (share > 0) {
                                ctx.lineCap = "round"
                                ctx.strokeStyle = arc
                                ctx.beginPath(); ctx.arc(56, 56, 50, -Math.PI / 2, -Math.PI / 2 + share * 2 * Math.PI); ctx.stroke()
                            }
                        }
                    }
                    Column {
                        anchors.centerIn: parent
                        Text { anchors.horizontalCenter: parent.horizontalCenter; text: parlio.percent; font.pixelSize: 28; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
                        Text { anchors.horizontalCenter: parent.horizontalCenter; text: qsTr("you"); font.pixelSize: 11; color: QuilloPalette.secondaryText }
                    }
                }
                ColumnLayout {
                    spacing: 10
                    Repeater {
                        model: [
                            { title: qsTr("You"), time: parlio.youTime, talking: parlio.youTalking, color: parlio.overNudge ? QuilloPalette.amber : QuilloPalette.quillo },
                            { title: qsTr("Everyone else"), time: parlio.othersTime, talking: parlio.othersTalking, color: QuilloPalette.secondaryText }
                        ]
                        delegate: ColumnLayout {
                            required property var modelData
                            spacing: 2
                            RowLayout {
                                spacing: 6
                                Rectangle { width: 8; height: 8; radius: 4; color: modelData.color }
                                Text { text: modelData.title; font.pixelSize: 12; font.weight: Font.Medium; color: QuilloPalette.primaryText }
                                SymbolIcon { visible: modelData.talking; symbol: "waveform"; color: modelData.color; size: 11; Accessible.name: qsTr("talking now") }
                            }
                            Text { Layout.leftMargin: 14; text: modelData.time; font.pixelSize: 17; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
                        }
                    }
                }
            }
            Rows { items: parlio.liveRows }
            Repeater {
                model: parlio.notes
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        SymbolIcon { objectName: "noteSymbol"; symbol: modelData.symbol; color: QuilloPalette.secondaryText; size: 12 }
                        Caption { objectName: "note"; text: modelData.text }
                    }
                    KitButton {
                        objectName: "soundSettingsButton"
                        visible: modelData.opensSoundSettings && parlio.soundSettingsButton !== ""
                        text: parlio.soundSettingsButton
                        font.pixelSize: 11
                        onClicked: parlio.openSoundSettings()
                    }
                }
            }
        }

        // Between calls.
        ColumnLayout {
            objectName: "idlePage"
            visible: !root.showingSettings && parlio.page === ParlioPanel.Idle
            Layout.fillWidth: true
            spacing: 14
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Rectangle { width: 8; height: 8; radius: 4; color: parlio.paused ? QuilloPalette.secondaryText : QuilloPalette.blue; opacity: parlio.paused ? 0.5 : 1 }
                ColumnLayout {
                    spacing: 1
                    Layout.fillWidth: true
                    Text { text: parlio.statusTitle; font.pixelSize: 12; font.weight: Font.Medium; color: QuilloPalette.primaryText }
                    Text { text: parlio.statusSubtitle; font.pixelSize: 11; color: QuilloPalette.secondaryText; elide: Text.ElideRight; Layout.fillWidth: true }
                }
                MiniSwitch {
                    objectName: "measureSwitch"
                    visible: !root.quilloSuite
                    text: qsTr("Measure calls")
                    checked: !parlio.paused
                    onToggled: parlio.paused = !checked
                }
            }
            ColumnLayout {
                visible: parlio.hasLastCall
                Layout.fillWidth: true
                spacing: 10
                RowLayout {
                    Layout.fillWidth: true
                    Text { text: qsTr("Last call"); font.pixelSize: 12; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
                    Text { Layout.fillWidth: true; horizontalAlignment: Text.AlignRight; elide: Text.ElideRight; text: parlio.lastCallHeader; font.pixelSize: 11; color: QuilloPalette.secondaryText }
                }
                RowLayout {
                    spacing: 8
                    Text { text: parlio.lastCallPercent; font.pixelSize: 34; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
                    Text { text: qsTr("of the talking was you"); font.pixelSize: 12; color: QuilloPalette.secondaryText }
                }
                Rectangle {
                    id: bar
                    Layout.fillWidth: true
                    implicitHeight: 6
                    radius: 3
                    color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.1)
                    Accessible.ignored: true
                    Rectangle { height: 6; radius: 3; width: parlio.barWidth(parlio.lastCallShare, bar.width); color: QuilloPalette.quillo }
                }
                Rows { items: parlio.lastCallRows }
                // "Copied" ends 2 seconds after the press that showed it: pressing again meanwhile
                // copies again but does not hold the label longer.
                PrimaryButton {
                    id: copyButton
                    objectName: "copyShareCard"
                    property bool copied: false
                    text: copied ? qsTr("Copied. Paste It Anywhere") : qsTr("Copy Share Card")
                    help: qsTr("Copies a picture of this call's numbers. Nothing else is in it.")
                    onClicked: {
                        copied = ShareCards.copy(root.quilloApp ? root.quilloApp.app : root.tool.app, parlio.lastCallCard)
                        if (!copiedTimer.running)
                            copiedTimer.start()
                    }
                    Timer { id: copiedTimer; objectName: "copiedTimer"; interval: 2000; onTriggered: copyButton.copied = false }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Text { text: qsTr("This week"); font.pixelSize: 11; font.weight: Font.Medium; color: QuilloPalette.primaryText }
                    Item { Layout.fillWidth: true }
                    Text { objectName: "weekLine"; text: parlio.weekLine; font.pixelSize: 11; color: QuilloPalette.secondaryText }
                }
            }
            ColumnLayout {
                visible: !parlio.hasLastCall
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                spacing: 6
                Text { text: qsTr("No calls yet"); font.pixelSize: 13; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
                Caption { text: qsTr("Join a call in Zoom, Google Meet, Teams, Slack or Discord. Parlio starts on its own when the call app opens your mic, and shows your share of the talking here and in the tray.") }
            }
        }
    }
}
