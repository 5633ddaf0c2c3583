import QtQuick
import QuilloKit

// An 8-point dot in a state colour: blue on, amber for attention, red for an alert (a muted
// microphone), grey idle.
Rectangle {
    id: root
    enum State { On, Attention, Idle, Alert }
    property int dotState: StatusDot.Idle

    width: 8
    height: 8
    radius: 4
    color: dotState === StatusDot.On ? QuilloPalette.blue
         : dotState === StatusDot.Attention ? QuilloPalette.amber
         : dotState === StatusDot.Alert ? QuilloPalette.red : QuilloPalette.tertiaryText
    Accessible.ignored: true
}
