import QtQuick
import QuilloKit

// An 8-point dot in a state colour.
Rectangle {
    id: root
    enum State { On, Attention, Idle }
    property int dotState: StatusDot.Idle

    width: 8
    height: 8
    radius: 4
    color: dotState === StatusDot.On ? QuilloPalette.blue
         : dotState === StatusDot.Attention ? QuilloPalette.amber : QuilloPalette.tertiaryText
    Accessible.ignored: true
}
