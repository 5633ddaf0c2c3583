#pragma once

#include <QStringList>

#include <functional>

// The desktop's file manager, over org.freedesktop.FileManager1. Nothing here waits for it:
// starting a file manager can take seconds, and the callers are on the GUI thread.
namespace FileManager {

// Asks the file manager to show the items selected in their folders. False at once when no file
// manager can be reached on the session bus; `refused` runs later, on the calling thread, if the
// one reached answers with an error.
bool showItems(const QStringList &paths, std::function<void()> refused = {});

}
