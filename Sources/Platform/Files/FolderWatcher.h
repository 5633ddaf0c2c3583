#pragma once

#include <QString>

#include <functional>
#include <memory>

// An open watch on one folder; destroying it ends the watch, and no call comes after that.
class FolderWatch
{
public:
    virtual ~FolderWatch() = default;
};

// Tells when the list of entries of one folder changes: an entry added to it, removed from it or
// renamed in it, or the folder itself moved away or deleted. Subfolders and file contents are not
// watched. Calls come on the thread that asked, once per batch of events the system delivers, so a
// caller that wants one reaction per burst debounces them itself.
class FolderWatcher
{
public:
    virtual ~FolderWatcher() = default;
    // Nothing when the folder cannot be watched (missing, not a folder, no access, no watch left).
    virtual std::unique_ptr<FolderWatch> watch(const QString &folder, std::function<void()> onChange) = 0;
};
