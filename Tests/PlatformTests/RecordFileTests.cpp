/*
 * Checks how RecordFile treats a JSON file it cannot fully read. A table of cases puts something
 * at the path, reads it as an array, then writes twice and looks at what lies beside it. Reading
 * decides whether the file counts as damaged, and the first write acts on that by moving it to a
 * ".damaged-" name, so the order of read and write matters. Two further tests cover set-aside
 * names that collide and one that cannot be made.
 */
#include "QtPrinters.h"
#include "RecordFile.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A record of the test: an object with a whole number under "n".
std::optional<int> numberFrom(const QJsonValue &value)
{
    // A value that is no object turns into an empty one, whose "n" is undefined, so 7 and
    // {"n":"2"} are both refused without a separate path.
    const QJsonValue n = value.toObject().value("n"_L1);
    if (!value.isObject() || !n.isDouble())
        return std::nullopt;
    return n.toInt();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

enum class Kind { Missing, Bytes, Sparse, Fifo, Folder };

struct DamageCase
{
    const char *name;
    Kind kind;
    QByteArray bytes;       // Bytes: the file's contents
    QList<int> readable;    // the records that read
    bool damaged;           // set aside before the next write
};

class RecordFileDamage : public ::testing::TestWithParam<DamageCase>
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(u"history.json"_s); }
    // QDir::System is needed for the pipe, which a listing otherwise leaves out; AllEntries brings
    // in the folder case.
    QStringList aside() const { return QDir(dir.path()).entryList({u"history.json.damaged-*"_s}, QDir::AllEntries | QDir::System); }

    void make(const DamageCase &c)
    {
        switch (c.kind) {
        case Kind::Missing:
            break;
        case Kind::Bytes: {
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
            break;
        }
        case Kind::Sparse: {
            // 50 MB of zeros that take no room on disk.
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(50LL * 1024 * 1024));
            break;
        }
        case Kind::Fifo:
            // Opening a pipe for reading normally waits for a writer, and there is none here, so a
            // reader that did not look at the kind of file first would hang.
            ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkpath(path()));
            break;
        }
    }
};

// Each kind of damage: the records that read are kept, and the file is set aside whole before
// the next write, never written over.
TEST_P(RecordFileDamage, WhatReadsIsKeptAndTheRestSetAside)
{
    const DamageCase &c = GetParam();
    make(c);
    RecordFile file(path());
    // With the records 1, "2" and 3, the second is refused, the list is {1, 3} and the file counts
    // as damaged although two records were read.
    EXPECT_EQ(file.readArray<int>(numberFrom), c.readable);
    EXPECT_EQ(file.isDamaged(), c.damaged);

    ASSERT_TRUE(file.write("[{\"n\":9}]"));
    EXPECT_EQ(contents(path()), "[{\"n\":9}]");
    // A successful write clears the mark, because the path now holds a file of our own.
    EXPECT_FALSE(file.isDamaged());
    const QStringList kept = aside();
    ASSERT_EQ(kept.size(), c.damaged ? 1 : 0) << kept.join(u", "_s).toStdString();
    // Small files are compared byte for byte. The sparse one is compared by size, which spares
    // reading 50 MB, and the pipe and folder by being there at all.
    if (c.damaged && c.kind == Kind::Bytes) {
        EXPECT_EQ(contents(dir.filePath(kept.first())), c.bytes);
    }
    if (c.kind == Kind::Sparse) {
        EXPECT_EQ(QFileInfo(dir.filePath(kept.first())).size(), 50LL * 1024 * 1024);
    }

    // The next write replaces our own sound file, setting nothing more aside.
    ASSERT_TRUE(file.write("[]"));
    EXPECT_EQ(aside().size(), kept.size());
}

// A missing file is a normal start and not damage, while an empty one is damage, since no bytes
// are not a JSON array. The binary case gives its length because its first byte is zero, which
// would end a C string.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordFileDamage,
    ::testing::Values(DamageCase{"missing", Kind::Missing, {}, {}, false},
                      DamageCase{"sound", Kind::Bytes, R"([{"n":1},{"n":2}])", {1, 2}, false},
                      DamageCase{"empty_array", Kind::Bytes, "[]", {}, false},
                      DamageCase{"truncated", Kind::Bytes, R"([{"n":1},{"n":)", {}, true},
                      DamageCase{"not_json", Kind::Bytes, "history of my screenshots", {}, true},
                      DamageCase{"empty_file", Kind::Bytes, "", {}, true},
                      DamageCase{"object_not_array", Kind::Bytes, R"({"n":1})", {}, true},
                      DamageCase{"one_wrong_type", Kind::Bytes, R"([{"n":1},{"n":"2"},{"n":3}])", {1, 3}, true},
                      DamageCase{"a_record_not_an_object", Kind::Bytes, R"([{"n":1},7])", {1}, true},
                      DamageCase{"binary", Kind::Bytes, QByteArray("\x00\xff\xfe[", 4), {}, true},
                      DamageCase{"fifty_megabytes", Kind::Sparse, {}, {}, true},
                      DamageCase{"a_pipe", Kind::Fifo, {}, {}, true},
                      DamageCase{"a_folder", Kind::Folder, {}, {}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RecordFile, ASetAsideNameAlreadyTakenGetsANumber)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"calls.json"_s);
    for (int i = 0; i < 3; ++i) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(i));
        // Closing writes the text out before the file is moved. Each move frees the path, so the
        // next round starts with a new file.
        file.close();
        ASSERT_TRUE(RecordFile::setAside(path).has_value());
    }
    const QStringList kept = QDir(dir.path()).entryList({u"calls.json.damaged-*"_s});
    ASSERT_EQ(kept.size(), 3);
    QList<QByteArray> texts;
    for (const QString &name : kept)
        texts << contents(dir.filePath(name));
    // The listing goes by file name and not by the order of making, so the texts are sorted before
    // comparing. Three different texts show that no earlier file was replaced.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (QList<QByteArray>{"0", "1", "2"}));
}

TEST(RecordFile, ADamagedFileThatCannotBeSetAsideIsNotWrittenOver)
{
    QTemporaryDir dir;
    // A name so long that no ".damaged-<time>" name beside it fits the file system's limit.
    const QString path = dir.filePath(QString(250, u'h'));
    // Common Linux file systems allow 255 bytes in a name: 250 and the 9 of ".damaged-" already
    // make 259.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("junk");
    file.close();
    RecordFile records(path);
    EXPECT_TRUE(records.readArray<int>(numberFrom).isEmpty());
    // The refused write leaves both the mark and the old bytes in place.
    EXPECT_FALSE(records.write("[]"));
    EXPECT_TRUE(records.isDamaged());
    EXPECT_EQ(contents(path), "junk");
}

} // namespace
