/*
 * Checks how ZipReader opens archives and reads their entries, from well-formed input as well as
 * from archives that lie about themselves. Archives are built in memory by TestZip::write, which
 * puts the false values in the central directory and keeps the local headers true, or made by the
 * zip program. The local helper serves input that has to open; tests that look at the opening
 * error call ZipReader directly. Reads have three outcomes that the tests keep apart: bytes only,
 * an error only, or neither when the name is absent.
 */
#include "ZipReader.h"
#include "QtPrinters.h"
#include "TestZip.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one. After a failure it hands back a reader of an empty archive, so the
// calling test goes on and reports its own mismatches.
ZipReader reader(const QByteArray &bytes)
{
    ZipReader::Opened opened = ZipReader::fromBytes(bytes);
    EXPECT_TRUE(opened.reader.has_value()) << int(opened.error);
    return opened.reader ? std::move(*opened.reader) : *ZipReader::fromBytes(TestZip::write({})).reader;
}

// 58 bytes with enough repetition for deflate to shorten them; the table below declares sizes of 5
// and 59 against this length.
const QByteArray text = "Hello, slides. Hello, slides. Hello, slides. Hello again.\n";

// True only when the program started, ended by itself within 60 seconds and returned 0. Relative
// file names in `args` resolve against `folder`.
bool run(const QString &program, const QStringList &args, const QString &folder, QByteArray *output = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

TEST(ZipReader, TooShortAndEmptyArchives)
{
    // The end record without a comment takes 22 bytes, so 21 is the longest input that cannot hold
    // one.
    EXPECT_EQ(ZipReader::fromBytes(QByteArray(21, '\0')).error, ZipReader::Error::notAZip);
    const QByteArray empty = TestZip::write({});
    ASSERT_EQ(empty.size(), 22);
    const ZipReader zip = reader(empty);
    EXPECT_TRUE(zip.entries().isEmpty());
    EXPECT_FALSE(zip.read(u"a"_s).bytes.has_value());
    // An absent name is not a failure: there are no bytes, yet ok() holds.
    EXPECT_TRUE(zip.read(u"a"_s).ok());
}

TEST(ZipReader, EndRecordWithinTheLongestComment)
{
    const std::vector<TestZipEntry> entries{{u"a.txt"_s, text}};
    // 65535 is the largest length the 16-bit comment field can state, which puts the end record as
    // far from the end as it can be.
    EXPECT_EQ(reader(TestZip::write(entries, QByteArray(65535, 'c'))).read(u"a.txt"_s).bytes, text);
    // An end signature that also stands in the comment: the one nearest the end is taken.
    QByteArray archive = TestZip::write(entries);
    // The first 20 bytes are the record up to its comment length, which is then written as 0. The
    // result has two end records in a row, and only the first one lists a.txt.
    archive += TestZip::write({}).left(20) + TestZip::le16(0); // a second, empty end record as the "comment"
    EXPECT_TRUE(reader(archive).entries().isEmpty());
    // A record further from the end than the longest comment is not found.
    EXPECT_EQ(ZipReader::fromBytes(TestZip::write(entries) + QByteArray(65536, 'x')).error, ZipReader::Error::notAZip);
}

TEST(ZipReader, EntriesStoredDeflatedAndRepeated)
{
    const ZipReader zip = reader(TestZip::write({{u"stored"_s, text, 0},
                                                 {u"deflated"_s, text, 8},
                                                 {u"same"_s, "first", 0},
                                                 {u"same"_s, "second", 0},
                                                 {u"Caf\u00e9/\u00e9.xml"_s, "x", 0}}));
    // Five records go in, but entries are keyed by name: the second "same" replaces the first,
    // leaving four.
    EXPECT_EQ(zip.entries().size(), 4);
    EXPECT_EQ(zip.read(u"stored"_s).bytes, text);
    EXPECT_EQ(zip.read(u"deflated"_s).bytes, text);
    EXPECT_EQ(zip.read(u"same"_s).bytes, "second");
    EXPECT_EQ(zip.read(u"Caf\u00e9/\u00e9.xml"_s).bytes, "x");
    EXPECT_FALSE(zip.read(u"Stored"_s).bytes.has_value()); // names are case-sensitive
    EXPECT_EQ(zip.entries().value(u"deflated"_s).method, 8);
}

// One row of the table: the entry to write and what reading it must give. `name` becomes part of
// the test's name, so it may hold only letters, digits and underscores.
struct EntryCase
{
    const char *name;
    TestZipEntry entry;
    std::optional<QByteArray> bytes;
    std::optional<ZipReader::Error> error;
};
class ZipEntryTable : public ::testing::TestWithParam<EntryCase>
{
};
TEST_P(ZipEntryTable, ReadsOrFailsAsDeclared)
{
    const ZipReader zip = reader(TestZip::write({GetParam().entry, {u"other"_s, "fine", 8}}));
    const ZipReader::Read read = zip.read(GetParam().entry.name);
    EXPECT_EQ(read.error, GetParam().error);
    EXPECT_EQ(read.bytes, GetParam().bytes);
    EXPECT_EQ(zip.read(u"other"_s).bytes, "fine"); // a failed read leaves the reader usable
}
// The entry's values after the data are, in order, method, declared size, declared compressed
// size, declared offset and local extra field. With "EXTRA!" the data starts at 30 + 1 + 6 = 37
// instead of 31, so its place has to come from the local header. 0x10000001 is one byte over 256
// MiB. Deflate expands by at most about 1032 to 1, so the few bytes made from 100 letters cannot
// give 10 MiB.
INSTANTIATE_TEST_SUITE_P(Cases, ZipEntryTable,
    ::testing::Values(
        EntryCase{"stored_size_not_compared", {u"e"_s, "abc", 0, 99}, "abc", std::nullopt},
        EntryCase{"deflated_size_zero", {u"e"_s, "abc", 8, 0}, QByteArray(), std::nullopt},
        EntryCase{"deflated_longer_than_declared", {u"e"_s, text, 8, 5}, text.left(5), std::nullopt},
        EntryCase{"deflated_shorter_than_declared", {u"e"_s, text, 8, quint32(text.size() + 1)}, std::nullopt, ZipReader::Error::corrupt},
        EntryCase{"stream_cut_short", {u"e"_s, text, 8, std::nullopt, 4}, std::nullopt, ZipReader::Error::corrupt},
        EntryCase{"method_12", {u"e"_s, "abc", 12}, std::nullopt, ZipReader::Error::unsupported},
        EntryCase{"method_14", {u"e"_s, "abc", 14}, std::nullopt, ZipReader::Error::unsupported},
        EntryCase{"offset_past_end", {u"e"_s, "abc", 0, std::nullopt, std::nullopt, 0xFFFFFFF0}, std::nullopt, ZipReader::Error::corrupt},
        EntryCase{"offset_not_a_header", {u"e"_s, "abc", 0, std::nullopt, std::nullopt, 1}, std::nullopt, ZipReader::Error::corrupt},
        EntryCase{"data_past_end", {u"e"_s, "abc", 0, std::nullopt, 0xFFFFFFFF}, std::nullopt, ZipReader::Error::corrupt},
        EntryCase{"local_extra_moves_data", {u"e"_s, "abc", 0, std::nullopt, std::nullopt, std::nullopt, "EXTRA!"}, "abc", std::nullopt},
        EntryCase{"declares_over_256_mib", {u"e"_s, "abc", 8, 0x10000001}, std::nullopt, ZipReader::Error::unsupported},
        EntryCase{"declares_impossible_ratio", {u"e"_s, QByteArray(100, 'a'), 8, 10 * 1024 * 1024}, std::nullopt, ZipReader::Error::corrupt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZipReader, DirectoryFaults)
{
    const std::vector<TestZipEntry> entries{{u"a"_s, "x", 0}};
    // A total of 0 with a nonsensical offset is an empty reader.
    QByteArray zeroTotal = TestZip::write({});
    // The archive is nothing but the end record, so the directory offset field stands at byte 16
    // of the whole.
    zeroTotal.replace(16, 4, TestZip::le32(0xFFFFFFFF));
    EXPECT_TRUE(reader(zeroTotal).entries().isEmpty());
    // More records announced than the directory holds.
    EXPECT_EQ(ZipReader::fromBytes(TestZip::write(entries, {}, 2)).error, ZipReader::Error::corrupt);
    // A directory offset past the end (a ZIP64 placeholder).
    QByteArray badOffset = TestZip::write(entries);
    // The same field counted from the end: 22 - 16 = 6, which holds only because the archive has
    // no comment.
    badOffset.replace(badOffset.size() - 6, 4, TestZip::le32(0xFFFFFFFF));
    EXPECT_EQ(ZipReader::fromBytes(badOffset).error, ZipReader::Error::corrupt);
}

TEST(ZipReader, EveryTruncationFailsCleanly)
{
    const QByteArray archive = TestZip::write({{u"ppt/slides/slide1.xml"_s, text.repeated(20), 8}, {u"b"_s, text, 0}});
    for (qsizetype length = 0; length < archive.size(); ++length) {
        const ZipReader::Opened opened = ZipReader::fromBytes(archive.left(length));
        if (!opened.reader)
            continue;
        for (const ZipReader::Entry &entry : opened.reader->entries()) {
            const ZipReader::Read read = opened.reader->read(entry.name);
            // For a listed entry exactly one of bytes and error must be set.
            EXPECT_TRUE(read.bytes.has_value() != read.error.has_value()) << length;
        }
    }
    // Cut from the front: the offsets all point elsewhere.
    for (qsizetype cut = 1; cut < archive.size(); ++cut) {
        // The end record is still whole here, so opening can get further than with a cut tail. No
        // result is expected, only that opening and reading return.
        const ZipReader::Opened opened = ZipReader::fromBytes(archive.mid(cut));
        if (opened.reader) {
            for (const ZipReader::Entry &entry : opened.reader->entries())
                (void)opened.reader->read(entry.name);
        }
    }
}

TEST(ZipReader, FileThatShrinksIsCorrupt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"deck.pptx"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TestZip::write({{u"big"_s, QByteArray(300000, 'q'), 0}, {u"small"_s, "s", 0}}));
    // Closing flushes the buffered bytes, so the reader finds the whole archive on disk.
    file.close();
    ZipReader::Opened opened = ZipReader::open(path);
    ASSERT_TRUE(opened.reader);
    // Shortened after opening has succeeded: the 300000 stored bytes now run past the end, and the
    // read has to report it.
    ASSERT_TRUE(QFile::resize(path, 1000));
    EXPECT_EQ(opened.reader->read(u"big"_s).error, ZipReader::Error::corrupt);
    EXPECT_EQ(ZipReader::open(dir.filePath(u"missing.pptx"_s)).error, ZipReader::Error::corrupt);
    EXPECT_EQ(ZipReader::open(dir.path()).error, ZipReader::Error::corrupt);
    // A pipe named like a deck is refused at once, not waited on.
    const QString pipe = dir.filePath(u"pipe.pptx"_s);
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(ZipReader::open(pipe).error, ZipReader::Error::corrupt);
}

TEST(ZipReader, BombUnderAnAddressSpaceLimit)
{
    // 128 MiB of zeros that declare themselves as such (allowed), and the same stream declaring 100
    // bytes: both are read within 384 MiB more address space (the honest one is held while it
    // grows), the liar giving its 100 bytes.
    constexpr qsizetype honestSize = 128 * 1024 * 1024;
    QByteArray archive;
    {
        // Freed at the end of this block, before the child is forked, so the child inherits the
        // compressed archive but not the zeros.
        const QByteArray zeros(honestSize, '\0');
        archive = TestZip::write({{u"honest"_s, zeros, 8}, {u"liar"_s, zeros, 8, 100}});
    }
    // Must run in a child process: the limit would otherwise stay on the whole test program, and
    // _Exit ends the process without returning.
    const auto readsWithinTheLimit = [&archive, honestSize] {
        // Measured inside the child and before the limit is set, since the limit counts what is
        // already mapped; 384 << 20 is 384 MiB on top.
        const rlim_t size = addressSpaceInUse() + (rlim_t(384) << 20);
        const rlimit limit{size, size};
        setrlimit(RLIMIT_AS, &limit);
        const ZipReader zip = *ZipReader::fromBytes(archive).reader;
        const bool liar = zip.read(u"liar"_s).bytes == QByteArray(100, '\0');
        const std::optional<QByteArray> honest = zip.read(u"honest"_s).bytes;
        std::_Exit(liar && honest && honest->size() == honestSize ? 0 : 1);
    };
    EXPECT_EXIT(readsWithinTheLimit(), ::testing::ExitedWithCode(0), "");
}

TEST(ZipReader, ArchivesMadeByZip)
{
    QTemporaryDir dir;
    QFile(dir.filePath(u"a.xml"_s)).open(QIODevice::WriteOnly);
    {
        // The block closes the file, so its content is on disk before zip reads it.
        QFile a(dir.filePath(u"a.xml"_s));
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write(text.repeated(100));
    }
    ASSERT_TRUE(run(u"zip"_s, {u"-q"_s, u"deflated.zip"_s, u"a.xml"_s}, dir.path()));
    ASSERT_TRUE(run(u"zip"_s, {u"-q0"_s, u"stored.zip"_s, u"a.xml"_s}, dir.path()));
    QByteArray piped;
    // Written to a pipe, zip cannot seek back, so every entry has a data descriptor.
    ASSERT_TRUE(run(u"zip"_s, {u"-q"_s, u"-"_s, u"a.xml"_s}, dir.path(), &piped));
    ASSERT_TRUE(run(u"zip"_s, {u"-q"_s, u"-fz"_s, u"zip64.zip"_s, u"a.xml"_s}, dir.path()));
    for (const QString &name : {u"deflated.zip"_s, u"stored.zip"_s}) {
        const ZipReader::Opened opened = ZipReader::open(dir.filePath(name));
        ASSERT_TRUE(opened.reader) << name.toStdString();
        EXPECT_EQ(opened.reader->read(u"a.xml"_s).bytes, text.repeated(100)) << name.toStdString();
    }
    ASSERT_EQ(piped.left(4), QByteArray("PK\x03\x04"));
    const ZipReader::Opened fromPipe = ZipReader::fromBytes(piped);
    ASSERT_TRUE(fromPipe.reader);
    // With a data descriptor the sizes follow the data instead of standing in the local header, so
    // the length has to come from the central directory.
    EXPECT_EQ(fromPipe.reader->read(u"a.xml"_s).bytes, text.repeated(100));
    // ZIP64 records are not read: a forced ZIP64 archive gives either its data or a clean error.
    const ZipReader::Opened zip64 = ZipReader::open(dir.filePath(u"zip64.zip"_s));
    if (zip64.reader) {
        const ZipReader::Read read = zip64.reader->read(u"a.xml"_s);
        EXPECT_TRUE(read.bytes == text.repeated(100) || read.error == ZipReader::Error::corrupt);
    }

    // A damaged CRC is not checked: the stored bytes come back as they are.
    QFile stored(dir.filePath(u"stored.zip"_s));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    QByteArray damaged = stored.readAll();
    // The CRC lies 16 bytes into a central directory record, after the signature and six 16-bit
    // fields. The archive has one entry, so the first match is its record.
    const qsizetype crcAt = damaged.indexOf("PK\x01\x02") + 16;
    // XOR with a non-zero value changes the byte whatever it was.
    damaged[crcAt] = char(damaged[crcAt] ^ 0x5a);
    EXPECT_EQ(ZipReader::fromBytes(damaged).reader->read(u"a.xml"_s).bytes, text.repeated(100));
}
