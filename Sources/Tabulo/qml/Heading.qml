import QtQuick
import QuilloKit

// A section's heading on the settings page.
Text {
    font.pixelSize: 11
    font.weight: Font.DemiBold
    color: QuilloPalette.primaryText
    Accessible.role: Accessible.Heading
}
