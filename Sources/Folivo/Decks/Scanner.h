#pragma once

#include "Models.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Paths;

// A deck file found by a walk of the user's folders.
struct FoundDeck
{
    QString path; // absolute, "." and ".." removed, links inside it not resolved
    DeckKind kind = DeckKind::pdf;
    qint64 size = 0;    // bytes; for a package, the total of its files
    QDateTime modified; // distantPast() when none is known

    friend bool operator==(const FoundDeck &, const FoundDeck &) = default;
};

size_t qHash(const FoundDeck &deck, size_t seed = 0);

// Finds the deck files under the chosen folders, newest first. It reads no file: it only lists
// folders and asks for each item's status without following links (lstat). Hidden items, links,
// dependency and build folders and the insides of presentation packages are passed over.
//
// Linux has no packages: a folder named "*.key" that holds "Index", "Index.zip",
// "index.apxl" or "index.apxl.gz" is taken as one deck, and its size is the total of its files.
class Scanner
{
public:
    using PlaceholderTest = std::function<bool(const QString &path)>;

    Scanner(QStringList roots, bool includePDFs, PlaceholderTest isPlaceholder);

    // Never fails; roots that cannot be walked add nothing. Any thread.
    std::vector<FoundDeck> scan() const;

    // The XDG Documents, Desktop and Download folders that exist, in that order.
    static QStringList defaultRoots(const Paths &paths);
    // Folder names the walk never enters (compared exactly).
    static const QSet<QString> &skippedFolders();
    // The library's placeholder test: true when the file's status cannot be had (lstat fails).
    // Linux has no files whose contents are elsewhere, so nothing else counts.
    static bool isPlaceholder(const QString &path);

private:
    QStringList m_roots;
    bool m_includePDFs = true;
    PlaceholderTest m_isPlaceholder;
};
