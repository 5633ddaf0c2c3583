import QtQuick
import QuilloKit
import Labrio

// The screenshot folder cannot be read: which one and why, a way to look at it, and Try Again.
FolderNoAccessView {
    id: root
    property ShotEngine engine: null

    title: qsTr("Labrio can't see your screenshots")
    text: root.engine ? root.engine.noAccessText : ""
    onOpenFolder: root.engine.revealFolderParent()
    onTryAgain: root.engine.retry()
}
