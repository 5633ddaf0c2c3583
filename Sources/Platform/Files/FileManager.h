#pragma once

#include <QStringList>

#include <functional>

// The desktop's file manager, over org.freedesktop.FileManager1. Nothing here waits for it:
// starting a file manager can take seconds, and the callers are on the GUI thread.
namespace FileManager {

// Asks the file manager to show the items selected in their folders. False at once when there is
// no session bus to ask on. Later, on the calling thread, `refused` runs when no file manager could
// be reached or started, or the one reached answered with an error; `shown` when it took them.
bool showItems(const QStringList &paths, std::function<void()> refused = {}, std::function<void()> shown = {});

}
