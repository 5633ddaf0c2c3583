/*
 * Runs the scanner over real files in a temporary directory and checks which decks it lists, in
 * what order and at what size. Helpers create files of a chosen size and age, and found() scans
 * and returns paths relative to that directory, so expectations stay short. Order rests on
 * modification times, so files must be dated after they are written. The last test looks at the
 * default roots instead and scans nothing.
 */
#include "FakePaths.h"
#include "QtPrinters.h"
#include "Scanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class ScannerTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;

    QString path(const QString &relative) const { return m_dir.path() + u'/' + relative; }

    // A file of `size` bytes, dated `age` hours ago.
    void file(const QString &relative, qint64 size = 10, int age = 0)
    {
        // QFile doesn't create parent folders, so they must exist before the open.
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        f.close();
        // Dating comes after the close, because writing sets the modification time to now.
        date(relative, age);
    }

    void date(const QString &relative, int age)
    {
        const time_t when = time(nullptr) - age * 3600;
        const utimbuf times{when, when};
        utime(QFile::encodeName(path(relative)).constData(), &times);
    }

    QStringList found(bool includePDFs = true, const QStringList &roots = {}) const
    {
        QStringList names;
        const Scanner scanner(roots.isEmpty() ? QStringList{m_dir.path()} : roots, includePDFs, Scanner::isPlaceholder);
        // The extra 1 drops the slash after the directory, leaving "sub/Plan.Pptx".
        for (const FoundDeck &deck : scanner.scan())
            names.append(deck.path.mid(m_dir.path().size() + 1));
        return names;
    }
};

} // namespace

TEST_F(ScannerTest, FindsDecksByExtensionNewestFirst)
{
    file(u"Plan.KEY"_s, 10, 3);
    file(u"sub/Plan.Pptx"_s, 10, 1);
    file(u"sub/deeper/report.pdf"_s, 10, 2);
    // At age 0 this would head the list if .ppt were accepted.
    file(u"Old.ppt"_s);
    file(u"notes.txt"_s);
    EXPECT_EQ(found(), (QStringList{u"sub/Plan.Pptx"_s, u"sub/deeper/report.pdf"_s, u"Plan.KEY"_s}));
    EXPECT_EQ(found(false), (QStringList{u"sub/Plan.Pptx"_s, u"Plan.KEY"_s}));
}

TEST_F(ScannerTest, PassesOverHiddenLockEmptyLinksAndSpecialFiles)
{
    file(u"~$Deck.pptx"_s);
    file(u".Deck.key"_s);
    file(u".hidden/Deck.pptx"_s);
    file(u"Empty.pptx"_s, 0);
    file(u"real/Deck.pptx"_s);
    // The links and the pipe carry deck extensions or lead to a deck, so their names alone would
    // let them in.
    ASSERT_EQ(symlink(QFile::encodeName(path(u"real/Deck.pptx"_s)).constData(), QFile::encodeName(path(u"Link.pptx"_s)).constData()), 0);
    ASSERT_EQ(symlink(QFile::encodeName(path(u"real"_s)).constData(), QFile::encodeName(path(u"linked"_s)).constData()), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(path(u"pipe.pdf"_s)).constData(), 0600), 0);
    EXPECT_EQ(found(), (QStringList{u"real/Deck.pptx"_s}));
}

TEST_F(ScannerTest, SkippedFoldersAreNotEntered)
{
    for (const QString &folder : {u"node_modules"_s, u"build"_s, u"dist"_s, u"a/target"_s, u"Pics.photoslibrary"_s, u"venv"_s})
        file(folder + u"/Deck.pptx"_s);
    // Folder names are matched by case, so "Build" is entered while "build" is not. This needs a
    // file system that keeps the two apart.
    file(u"Build/Deck.pptx"_s);
    EXPECT_EQ(found(), (QStringList{u"Build/Deck.pptx"_s}));
}

TEST_F(ScannerTest, KeyPackagesAreOneDeck)
{
    file(u"Talk.key/Index.zip"_s, 300, 5);
    file(u"Talk.key/Data/image.png"_s, 700, 5);
    file(u"Talk.key/Data/Inner.pptx"_s, 5, 5);
    file(u"Old.key/index.apxl.gz"_s, 0, 6); // a package of nothing but an empty index still counts
    // Creating files also touches their folders, so the packages are dated back to 8 hours below.
    // That leaves the contents to decide: Talk.key 5 hours, Old.key 6, the deck in Plain.key 7.
    file(u"Plain.key/Deck.pptx"_s, 5, 7);   // a folder without an index is walked
    // A package is as new as the newest thing in it.
    for (const QString &folder : {u"Talk.key/Data"_s, u"Talk.key"_s, u"Old.key"_s})
        date(folder, 8);
    const Scanner scanner({m_dir.path()}, true, Scanner::isPlaceholder);
    const std::vector<FoundDeck> decks = scanner.scan();
    ASSERT_EQ(decks.size(), 3u);
    EXPECT_EQ(decks[0].path, path(u"Talk.key"_s));
    EXPECT_EQ(decks[0].kind, DeckKind::keynote);
    // 300 + 700 + 5: the inner .pptx adds to the package's size and isn't listed as a deck itself.
    EXPECT_EQ(decks[0].size, 1005);
    EXPECT_EQ(decks[1].path, path(u"Old.key"_s));
    EXPECT_EQ(decks[1].size, 0);
    EXPECT_EQ(decks[2].path, path(u"Plain.key/Deck.pptx"_s));
}

TEST_F(ScannerTest, NestedRootsGiveEachDeckOnceAndPathsAreStandardized)
{
    file(u"a/b/Deck.pptx"_s);
    // The second root reduces to a/b, which lies inside the first, and the missing root adds
    // nothing.
    EXPECT_EQ(found(true, {m_dir.path(), path(u"a/./b/../b"_s), path(u"missing"_s)}), (QStringList{u"a/b/Deck.pptx"_s}));
}

TEST_F(ScannerTest, PlaceholderTestIsHonoured)
{
    file(u"Cloud.pptx"_s);
    file(u"Here.pptx"_s);
    const Scanner scanner({m_dir.path()}, true, [](const QString &p) { return p.endsWith(u"Cloud.pptx"_s); });
    ASSERT_EQ(scanner.scan().size(), 1u);
    // A path with no file behind it counts as a placeholder.
    EXPECT_TRUE(Scanner::isPlaceholder(path(u"gone.pptx"_s)));
    EXPECT_FALSE(Scanner::isPlaceholder(path(u"Here.pptx"_s)));
}

TEST(ScannerDefaults, ExistingXdgFoldersOnly)
{
    FakePaths paths; // makes only Desktop
    QDir().mkpath(paths.userFolder(Paths::UserFolder::Downloads));
    EXPECT_EQ(Scanner::defaultRoots(paths),
              (QStringList{paths.userFolder(Paths::UserFolder::Desktop), paths.userFolder(Paths::UserFolder::Downloads)}));
}
