import QtQuick
import QuilloKit
import Kadrix

// The screenshot folder cannot be read: which one and why, a way to look at it, and Try Again.
FolderNoAccessView {
    id: root
    property KadrixEngine engine: null
    property SuiteContext quilloSuite: null
    property QuilloAppContext quilloApp: null

    title: qsTr("Kadrix can't see your screenshots")
    text: root.engine ? root.engine.noAccessText : ""
    onOpenFolder: root.engine.openFolderParent()
    onTryAgain: root.engine.store.restart()
}
