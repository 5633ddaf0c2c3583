import QtQuick
import QuilloKit
import Tabulo

// The folder cannot be read: which one and why, a way to look at it in the file manager, and a
// way to try again.
FolderNoAccessView {
    id: root
    property SourceModel source: null

    title: root.source ? root.source.noAccessTitle : ""
    text: root.source ? root.source.noAccessText : ""
    openFolderText: qsTr("Show in File Manager")
    onOpenFolder: root.source.showInFileManager()
    onTryAgain: root.source.tryAgain()
}
