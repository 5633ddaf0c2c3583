/*
 * Exercises moving files with real files in temporary folders, and the path helpers with plain
 * strings. The fixture offers one folder and, where the machine allows, a second on another file
 * system, so that both a move within a file system and one that has to copy are covered. Tests set
 * up files with write(), call FileMover, then compare outcome, contents and folder listings,
 * because a move can report the right outcome and still lose data or leave a stray file.
 */
#include "FileMover.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytes(const QString &path)
{
    return QFile::encodeName(path);
}

// Returns void because the ASSERT macros need it. A failed one leaves this helper alone: the
// calling test is marked failed but runs on.
void write(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

// Gives "<missing>" for a file that cannot be opened, so that a lost file is not mistaken for an
// empty one in a comparison.
QByteArray read(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

// Names in the folder, hidden ones included.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// One folder on the build disk, and where the machine has one, a second on another file system
// (/dev/shm is a tmpfs on Linux).
class FileMoverTest : public ::testing::Test
{
protected:
    QTemporaryDir here;
    // Empty when there is no second file system; tests that cross file systems must check it and
    // skip before using it.
    std::optional<QTemporaryDir> there;

    void SetUp() override
    {
        ASSERT_TRUE(here.isValid());
        struct stat a {}, b {};
        // Differing device numbers prove that a plain rename between the two folders cannot work.
        // The check is needed even when /dev/shm exists, since the first temporary folder may lie
        // on that same file system.
        if (::stat("/dev/shm", &b) == 0 && ::stat(bytes(here.path()).constData(), &a) == 0 && a.st_dev != b.st_dev) {
            there.emplace(QStringLiteral("/dev/shm/filemover-XXXXXX"));
            if (!there->isValid())
                there.reset();
        }
    }
    QByteArray at(const char *name) const { return bytes(here.path()) + '/' + name; }
};

TEST_F(FileMoverTest, NeverReplacesAnItemThatIsThere)
{
    write(at("a"), "mine");
    write(at("b"), "theirs");
    EXPECT_EQ(FileMover::move(at("a"), at("b")), FileMover::Outcome::TargetExists);
    EXPECT_EQ(read(at("a")), "mine");
    EXPECT_EQ(read(at("b")), "theirs");

    EXPECT_EQ(FileMover::move(at("a"), at("c")), FileMover::Outcome::Moved);
    EXPECT_FALSE(FileMover::exists(at("a")));
    EXPECT_EQ(read(at("c")), "mine");
    // The target is free here, so the missing source alone causes the failure, which must be told
    // apart from a taken target.
    EXPECT_EQ(FileMover::move(at("missing"), at("d")), FileMover::Outcome::Failed);
}

struct NumberedCase
{
    // Becomes the ending of the test's name, so it must be unique within the suite and hold just
    // letters, digits and underscores.
    const char *name;
    QByteArray file;
    QByteArray separator;
    // Files created in the folder before the free name is asked for.
    QList<QByteArray> taken;
    QByteArray expected;
};

// The fixture is built anew for each case, so names taken in one case do not shift the numbers in
// the next.
class NumberedNames : public FileMoverTest, public ::testing::WithParamInterface<NumberedCase> {};

TEST_P(NumberedNames, TakesTheFirstFreeNumberWithTheCallersSeparator)
{
    for (const QByteArray &name : GetParam().taken)
        write(at(name.constData()), name);
    EXPECT_EQ(FileMover::uniqueDestination(GetParam().file, bytes(here.path()), GetParam().separator),
              at(GetParam().expected.constData()));
}

// Numbering starts at 2, since the unnumbered file counts as the first: with "report.pdf" and
// "report 2.pdf" taken, the result is "report 3.pdf". The number goes before the last extension,
// and a leading dot starts no extension, so ".profile" gets its number at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberedNames,
    ::testing::Values(NumberedCase{"free", "report.pdf", " ", {}, "report.pdf"},
                      NumberedCase{"space", "report.pdf", " ", {"report.pdf"}, "report 2.pdf"},
                      NumberedCase{"next_number", "report.pdf", " ", {"report.pdf", "report 2.pdf"}, "report 3.pdf"},
                      NumberedCase{"no_extension", "notes", " ", {"notes"}, "notes 2"},
                      NumberedCase{"last_extension_only", "site.tar.gz", " ", {"site.tar.gz"}, "site.tar 2.gz"},
                      NumberedCase{"hidden_name", ".profile", " ", {".profile"}, ".profile 2"},
                      NumberedCase{"other_separator", "report.pdf", "-", {"report.pdf"}, "report-2.pdf"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FileMoverTest, MoveToFreeNameNumbersATakenName)
{
    write(at("a.txt"), "new");
    write(at("dest.txt"), "old");
    const auto placed = FileMover::moveToFreeName(at("a.txt"), bytes(here.path()), "dest.txt", " ");
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, at("dest 2.txt"));
    EXPECT_EQ(read(at("dest.txt")), "old");
    EXPECT_EQ(read(*placed), "new");
}

TEST_F(FileMoverTest, AcrossFileSystemsCopiesKeepsTheTimeAndLeavesNoPartialCopy)
{
    if (!there)
        GTEST_SKIP() << "no second file system (/dev/shm) on this machine";
    // 3 << 20 is 3,145,728 bytes. The single 'y' set below breaks the uniform content, so a copy
    // that put it elsewhere or repeated it would differ even at the right length.
    QByteArray content(3 << 20, 'x'); // more than one copy chunk
    content[12345] = 'y';
    write(at("big.bin"), content);
    struct stat before {};
    // Taken before the move, as the source is gone afterwards.
    ASSERT_EQ(::stat(at("big.bin").constData(), &before), 0);

    const QByteArray target = bytes(there->path()) + "/big.bin";
    ASSERT_EQ(FileMover::move(at("big.bin"), target), FileMover::Outcome::Moved);
    EXPECT_FALSE(FileMover::exists(at("big.bin")));
    EXPECT_EQ(read(target), content);
    struct stat after {};
    ASSERT_EQ(::stat(target.constData(), &after), 0);
    // Compares whole seconds; the fraction of a second is not checked.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // The listing includes hidden names, which matters because partial copies have names starting
    // with a dot.
    EXPECT_EQ(namesIn(there->path()), QStringList{QStringLiteral("big.bin")});

    // Back again onto a name that is taken: nothing is replaced, nothing is left behind.
    write(at("big.bin"), "someone else's");
    // The source must survive a refused move, so its content is checked again below along with the
    // target's.
    EXPECT_EQ(FileMover::move(target, at("big.bin")), FileMover::Outcome::TargetExists);
    EXPECT_EQ(read(at("big.bin")), "someone else's");
    EXPECT_EQ(read(target), content);
    EXPECT_EQ(namesIn(here.path()), QStringList{QStringLiteral("big.bin")});
}

TEST_F(FileMoverTest, AcrossFileSystemsOnlyRegularFilesAreCopied)
{
    if (!there)
        GTEST_SKIP() << "no second file system (/dev/shm) on this machine";
    // A named pipe has no stored content to copy, and opening one for reading normally waits until
    // a writer comes. The move has to refuse it by its type and leave it where it was.
    ASSERT_EQ(::mkfifo(at("pipe").constData(), 0600), 0);
    EXPECT_EQ(FileMover::move(at("pipe"), bytes(there->path()) + "/pipe"), FileMover::Outcome::Failed);
    EXPECT_TRUE(FileMover::exists(at("pipe")));
    EXPECT_TRUE(namesIn(there->path()).isEmpty());
}

TEST(FileMoverNames, SplitsPathsAndExtensions)
{
    EXPECT_EQ(FileMover::fileName("/a/b.txt"), "b.txt");
    EXPECT_EQ(FileMover::folderOf("/a/b.txt"), "/a");
    // The root keeps its slash; cutting at the last slash as in the line above would leave an
    // empty folder.
    EXPECT_EQ(FileMover::folderOf("/b.txt"), "/");
    EXPECT_EQ(FileMover::extension("site.tar.gz"), "gz");
    EXPECT_EQ(FileMover::extension(".profile"), "");
    EXPECT_EQ(FileMover::baseName("site.tar.gz"), "site.tar");
    // The partial copy sits in the target's own folder under a hidden name, so finishing it needs
    // no further step across file systems.
    EXPECT_EQ(FileMover::partialCopyPrefix("/a/b.txt"), "/a/.b.txt.quillo-");
}

} // namespace

namespace {

struct InsideCase
{
    const char *name;
    QByteArray path;
    QByteArray folder;
    bool inside;
};

// Needs no fixture: the paths are literals that the test does not create on disk.
class InsideFolder : public ::testing::TestWithParam<InsideCase> {};

TEST_P(InsideFolder, ComparesWholeComponentsAfterResolvingDots)
{
    EXPECT_EQ(FileMover::isInside(GetParam().path, GetParam().folder), GetParam().inside);
}

// Dots are resolved before comparing: "/home/a/Desktop/../.ssh/id_rsa" becomes
// "/home/a/.ssh/id_rsa" and is outside, while ".." at the root stays at the root. "Desktop2"
// shares its first letters with "Desktop" but is another component. A folder does not count as
// inside itself, and a slash at its end makes no difference.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsideFolder,
    ::testing::Values(InsideCase{"child", "/home/a/Desktop/x.png", "/home/a/Desktop", true},
                      InsideCase{"deeper", "/home/a/Desktop/Images/x.png", "/home/a/Desktop/", true},
                      InsideCase{"folder_itself", "/home/a/Desktop", "/home/a/Desktop", false},
                      InsideCase{"same_prefix_other_folder", "/home/a/Desktop2/x", "/home/a/Desktop", false},
                      InsideCase{"dot_dot_out", "/home/a/Desktop/../.ssh/id_rsa", "/home/a/Desktop", false},
                      InsideCase{"dot_dot_back_in", "/home/a/Desktop/Images/../x.png", "/home/a/Desktop", true},
                      InsideCase{"dot_dot_past_root", "/../../home/a/Desktop/x", "/home/a/Desktop", true},
                      InsideCase{"repeated_slashes", "/home//a/Desktop///x", "/home/a/Desktop", true},
                      InsideCase{"relative_path", "Desktop/x", "/home/a/Desktop", false},
                      InsideCase{"root", "/etc/passwd", "/", true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
