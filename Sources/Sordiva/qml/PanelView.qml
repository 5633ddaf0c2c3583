import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QuilloKit
import Sordiva

// Sordiva's panel: the header, then the settings page while its button is on, else the page the
// microphone's access picks (the request, the refused page, or the main stack: status, today's
// count, the recent mutes and the live check). The suite hands it the tool; the stand-alone app,
// which has no tool, hands it the engine. What each row says is decided by SordivaPanel; this
// file only lays it out.
ColumnLayout {
    id: root
    property SordivaTool tool: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null
    property MuteEngine engine: tool ? tool.engine : null
    property SoundSettingsLink soundSettings: tool ? tool.soundSettings : null
    property bool showingSettings: false
    readonly property bool onScreen: visible && Window.window !== null && Window.window.visible

    objectName: "sordivaPanel"
    width: 340
    spacing: 0

    SordivaPanel {
        id: sordiva
        engine: root.engine
    }
    // Shown: access is read again. Gone: the live check ends, so it never runs unseen.
    onOnScreenChanged: onScreen ? sordiva.shown() : sordiva.hidden()
    Component.onCompleted: if (onScreen) sordiva.shown()
    Component.onDestruction: sordiva.hidden()

    component Caption: Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: QuilloPalette.secondaryText
    }
    component Callout: Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: QuilloPalette.secondaryText
    }
    component Divider: Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: QuilloPalette.divider }
    // A hint row: a symbol and a caption.
    component Note: RowLayout {
        property string symbol
        property string text
        property color symbolColor: QuilloPalette.secondaryText
        Layout.fillWidth: true
        spacing: 6
        SymbolIcon { Layout.alignment: Qt.AlignTop; symbol: parent.symbol; color: parent.symbolColor; size: 12 }
        Caption { objectName: "note"; text: parent.text }
    }

    PanelHeader {
        quilloSuite: root.quilloSuite
        quilloApp: root.quilloApp
        showsSettings: true
        showingSettings: root.showingSettings
        onSettingsToggled: root.showingSettings = !root.showingSettings
    }
    Divider {}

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
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Text { text: qsTr("Mute my mic for"); font.pixelSize: 12; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
                Repeater {
                    model: sordiva.groups
                    delegate: KitCheckBox {
                        required property var modelData
                        required property int index
                        objectName: "group" + index
                        font.pixelSize: 12
                        text: modelData.title
                        checked: modelData.on
                        onToggled: sordiva.setGroup(index, checked)
                    }
                }
                Caption { text: qsTr("Talking, laughing and typing never mute.") }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                RowLayout {
                    Text { text: qsTr("Keep it muted for"); font.pixelSize: 12; color: QuilloPalette.primaryText }
                    KitComboBox {
                        objectName: "holdPicker"
                        model: sordiva.holdTitles
                        currentIndex: sordiva.holdIndex
                        onActivated: index => sordiva.holdIndex = index
                    }
                }
                Caption { text: qsTr("After the last sound it hears. A bark that keeps going mutes again within half a second.") }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    spacing: 8
                    Text { text: qsTr("Listen"); font.pixelSize: 12; color: QuilloPalette.primaryText }
                    SegmentedChoice {
                        objectName: "listenMode"
                        label: qsTr("Listen")
                        segmentNames: ["duringCallsSegment", "alwaysSegment"]
                        model: [qsTr("During calls"), qsTr("Always")]
                        currentIndex: sordiva.alwaysMode ? 1 : 0
                        onActivated: index => sordiva.alwaysMode = index === 1
                    }
                }
                Caption {
                    visible: !sordiva.alwaysMode
                    text: qsTr("Only while another app has your mic open: Zoom, Meet, Teams, Slack, Discord, Signal and others. The mic is closed the rest of the time.")
                }
                Note {
                    visible: sordiva.alwaysMode
                    symbol: "exclamationmark.triangle.fill"
                    symbolColor: QuilloPalette.amber
                    text: qsTr("The mic stays open while Sordiva runs. Bluetooth headsets switch to the headset profile, with call-quality sound, while it's open.")
                }
            }
            OpenAtLoginToggle { quilloSuite: root.quilloSuite; quilloApp: root.quilloApp }
            Divider {}
            ShareStatsRow { quilloApp: root.quilloApp; content: sordiva.weekCard }
            Note {
                symbol: "lock"
                text: qsTr("Sordiva hears your mic on this computer and mutes it at the computer's input (the sound server's mute), so your call app's mute button won't change. It never records, transcribes or saves audio, and nothing is sent anywhere.")
            }
            Divider {}
            KitButton {
                objectName: "done"
                Layout.alignment: Qt.AlignRight
                text: qsTr("Done")
                onClicked: root.showingSettings = false
            }
            Shortcut { sequence: "Escape"; enabled: root.showingSettings; onActivated: root.showingSettings = false }
        }

        // Access to the microphone: the sound server asks nothing of its clients, so these pages
        // show only if a backend reports otherwise.
        ColumnLayout {
            objectName: "onboardingPage"
            visible: !root.showingSettings && sordiva.page === SordivaPanel.Onboarding
            Layout.fillWidth: true
            spacing: 12
            Text { text: qsTr("Allow the microphone"); font.pixelSize: 15; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
            Callout { text: qsTr("During a call, Sordiva listens for coughs, sneezes, barks, crying and knocks on this computer, and mutes your mic for a moment when it hears one. It never records, transcribes or saves audio.") }
            PrimaryButton { objectName: "allowMicrophone"; text: qsTr("Allow Microphone"); onClicked: sordiva.requestMicAccess() }
        }
        ColumnLayout {
            objectName: "deniedPage"
            visible: !root.showingSettings && sordiva.page === SordivaPanel.Denied
            Layout.fillWidth: true
            spacing: 12
            RowLayout {
                spacing: 6
                SymbolIcon { symbol: "mic.slash"; color: QuilloPalette.primaryText; size: 14 }
                Text { text: qsTr("Microphone access is off"); font.pixelSize: 13; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
            }
            Callout { text: sordiva.deniedText(root.soundSettings ? root.soundSettings.name : "") }
            PrimaryButton {
                objectName: "openSoundSettings"
                visible: root.soundSettings !== null && root.soundSettings.name !== ""
                text: qsTr("Open %1").arg(root.soundSettings ? root.soundSettings.name : "")
                onClicked: root.soundSettings.open()
            }
        }

        // The main stack.
        ColumnLayout {
            objectName: "mainPage"
            visible: !root.showingSettings && sordiva.page === SordivaPanel.Main
            Layout.fillWidth: true
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                StatusDot {
                    dotState: sordiva.dot === SordivaPanel.Muted ? StatusDot.Alert
                            : sordiva.dot === SordivaPanel.Listening ? StatusDot.On : StatusDot.Idle
                }
                ColumnLayout {
                    spacing: 1
                    Layout.fillWidth: true
                    Text { objectName: "statusTitle"; text: sordiva.statusTitle; font.pixelSize: 12; font.weight: Font.Medium; color: QuilloPalette.primaryText; elide: Text.ElideRight; Layout.fillWidth: true }
                    Text { objectName: "statusSubtitle"; text: sordiva.statusSubtitle; font.pixelSize: 11; color: QuilloPalette.secondaryText; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideMiddle; Layout.fillWidth: true }
                }
                MiniSwitch {
                    objectName: "pauseSwitch"
                    Layout.leftMargin: 8
                    visible: !root.quilloSuite
                    text: qsTr("Mute for sounds")
                    help: sordiva.paused ? qsTr("Resume") : qsTr("Pause")
                    checked: !sordiva.paused
                    onToggled: {
                        sordiva.paused = !checked
                        checked = Qt.binding(() => !sordiva.paused)
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                RowLayout {
                    spacing: 8
                    Text { objectName: "todayNumber"; text: sordiva.todayNumber; font.pixelSize: 34; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
                    Text { Layout.alignment: Qt.AlignBaseline; text: sordiva.todayUnit; font.pixelSize: 12; color: QuilloPalette.secondaryText }
                }
                Caption { text: sordiva.todayCaption }
            }

            ColumnLayout {
                objectName: "recent"
                visible: sordiva.recent.length > 0
                Layout.fillWidth: true
                spacing: 6
                Text { text: qsTr("Recent"); font.pixelSize: 12; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: rows.implicitHeight
                    radius: 8
                    color: Qt.rgba(QuilloPalette.quaternaryFill.r, QuilloPalette.quaternaryFill.g, QuilloPalette.quaternaryFill.b, QuilloPalette.quaternaryFill.a * 0.5)
                    ColumnLayout {
                        id: rows
                        width: parent.width
                        spacing: 0
                        Repeater {
                            model: sordiva.recent
                            delegate: ColumnLayout {
                                required property var modelData
                                required property int index
                                Layout.fillWidth: true
                                spacing: 0
                                Rectangle { visible: index > 0; Layout.fillWidth: true; Layout.leftMargin: 10; implicitHeight: 1; color: QuilloPalette.divider }
                                RowLayout {
                                    Layout.fillWidth: true
                                    Layout.leftMargin: 10
                                    Layout.rightMargin: 10
                                    Layout.topMargin: 6
                                    Layout.bottomMargin: 6
                                    spacing: 10
                                    Text { Layout.preferredWidth: 58; text: modelData.time; font.pixelSize: 11; font.family: "monospace"; color: QuilloPalette.secondaryText }
                                    Text { text: modelData.title; font.pixelSize: 12; color: QuilloPalette.primaryText }
                                    Item { Layout.fillWidth: true }
                                    Text {
                                        text: modelData.length
                                        font.pixelSize: 12
                                        color: modelData.open ? QuilloPalette.amber : QuilloPalette.secondaryText
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // The live check.
            ColumnLayout {
                objectName: "liveCheck"
                Layout.fillWidth: true
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        spacing: 1
                        Layout.fillWidth: true
                        Text { text: qsTr("Live check"); font.pixelSize: 12; font.weight: Font.DemiBold; color: QuilloPalette.primaryText }
                        Caption { text: qsTr("See what Sordiva hears right now") }
                    }
                    MiniSwitch {
                        objectName: "liveSwitch"
                        text: qsTr("Live check")
                        checked: sordiva.liveCheck
                        onToggled: {
                            sordiva.liveCheck = checked
                            checked = Qt.binding(() => sordiva.liveCheck)
                        }
                    }
                }
                Caption {
                    visible: sordiva.liveCheck && sordiva.liveLabels.length === 0
                    text: sordiva.liveWaiting
                }
                ColumnLayout {
                    visible: sordiva.liveCheck && sordiva.liveLabels.length > 0
                    Layout.fillWidth: true
                    spacing: 5
                    Repeater {
                        model: sordiva.liveLabels
                        delegate: RowLayout {
                            id: bar
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 8
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.accessibleText
                            Text {
                                Layout.preferredWidth: 92
                                text: bar.modelData.name
                                font.pixelSize: 11
                                elide: Text.ElideRight
                                color: bar.modelData.mutes ? QuilloPalette.primaryText : QuilloPalette.secondaryText
                            }
                            Rectangle {
                                id: track
                                Layout.fillWidth: true
                                implicitHeight: 5
                                radius: 2.5
                                color: Qt.rgba(QuilloPalette.primaryText.r, QuilloPalette.primaryText.g, QuilloPalette.primaryText.b, 0.08)
                                Rectangle {
                                    height: 5
                                    radius: 2.5
                                    width: sordiva.barWidth(bar.modelData.confidence, track.width)
                                    color: bar.modelData.mutes ? QuilloPalette.quillo
                                         : Qt.rgba(QuilloPalette.secondaryText.r, QuilloPalette.secondaryText.g, QuilloPalette.secondaryText.b, 0.6)
                                }
                            }
                            Text {
                                Layout.preferredWidth: 34
                                horizontalAlignment: Text.AlignRight
                                text: bar.modelData.percent
                                font.pixelSize: 11
                                font.family: "monospace"
                                color: QuilloPalette.secondaryText
                            }
                        }
                    }
                }
                Note {
                    visible: sordiva.liveCheck && sordiva.liveNote !== ""
                    symbol: "info.circle"
                    text: sordiva.liveNote
                }
            }

            Note {
                visible: sordiva.showsAlwaysNote
                symbol: "airpods"
                text: qsTr("Listening all the time keeps the mic open, so Bluetooth headsets stay in the headset profile, with call-quality sound.")
            }
            Note {
                visible: sordiva.lastError !== ""
                symbol: "exclamationmark.triangle"
                text: sordiva.lastError
            }
        }
    }
}
