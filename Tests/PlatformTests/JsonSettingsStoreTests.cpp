/*
 * Checks that a settings store backed by one JSON file keeps value types, falls back on unusable
 * keys, writes through at once, and survives sharing, damage and failed writes. The tests work on
 * a file in a temporary folder, and a second store opened on the same path plays the part of a
 * later run or another process: what it reads must have come from the disk. The number rules
 * behind the integer reads are checked apart from any file, by a table fed straight to the static
 * asInteger.
 */
#include "JsonSettingsStore.h"
#include "QtPrinters.h"
#include "RecordFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// GoogleTest builds a new fixture for each test, so a test starts in an empty folder of its own,
// which is deleted with the fixture.
class JsonSettingsStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("org.quillo.test.json")); }
};

TEST_F(JsonSettingsStoreTest, ValuesKeepTheirTypesAcrossAReopen)
{
    QJsonObject byDay{{QStringLiteral("2025-03-05"), 4}, {QStringLiteral("2025-03-06"), 0}};
    {
        JsonSettingsStore store(path());
        ASSERT_TRUE(store.setValue(QStringLiteral("Flag"), false));
        // This is 2^53 + 1. A trip through a double would round it to 9007199254740992, so the
        // exact match after the reopen shows that the integer was never stored or parsed as one.
        ASSERT_TRUE(store.setValue(QStringLiteral("Count"), qint64(9007199254740993LL))); // beyond a double's integers
        ASSERT_TRUE(store.setValue(QStringLiteral("Ratio"), 0.25));
        ASSERT_TRUE(store.setValue(QStringLiteral("Name"), QStringLiteral("Pristo")));
        ASSERT_TRUE(store.setValue(QStringLiteral("Ids"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")}));
        ASSERT_TRUE(store.setValue(QStringLiteral("ByDay"), byDay));
    }
    JsonSettingsStore again(path());
    EXPECT_TRUE(again.value(QStringLiteral("Flag")).isBool());
    // The fallback is the opposite of the stored value, so false can only come from the file. A
    // lost key would give true.
    EXPECT_FALSE(again.boolValue(QStringLiteral("Flag"), true));
    EXPECT_EQ(again.integer(QStringLiteral("Count")), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(again.number(QStringLiteral("Ratio")), 0.25);
    EXPECT_EQ(again.string(QStringLiteral("Name")), QStringLiteral("Pristo"));
    EXPECT_EQ(again.stringList(QStringLiteral("Ids")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    const QJsonObject readBack = again.value(QStringLiteral("ByDay")).toObject();
    EXPECT_EQ(readBack, byDay);
    // Values inside a nested object have no typed getter on the store, so they go through
    // asInteger, which applies the same whole-number rule.
    EXPECT_EQ(SettingsStore::asInteger(readBack.value(QStringLiteral("2025-03-05"))), 4);
}

TEST_F(JsonSettingsStoreTest, AbsentAndWronglyTypedKeysGiveTheFallback)
{
    JsonSettingsStore store(path());
    // One element that is not a string spoils the whole list: the read gives no list at all, not a
    // shortened one holding just "a".
    store.setValue(QStringLiteral("Mixed"), QJsonArray{QStringLiteral("a"), 1});
    store.setValue(QStringLiteral("Text"), QStringLiteral("yes"));
    EXPECT_TRUE(store.boolValue(QStringLiteral("Missing"), true));
    EXPECT_TRUE(store.boolValue(QStringLiteral("Text"), true));
    // The 7 can only be the fallback. Text is not converted, and a failed conversion must not show
    // up as 0.
    EXPECT_EQ(store.integer(QStringLiteral("Text"), 7), 7);
    EXPECT_FALSE(store.stringList(QStringLiteral("Mixed")).has_value());
    EXPECT_FALSE(store.stringList(QStringLiteral("Missing")).has_value());
    EXPECT_FALSE(store.contains(QStringLiteral("Missing")));
}

TEST_F(JsonSettingsStoreTest, EverySetterIsOnDiskWhenItReturns)
{
    JsonSettingsStore writer(path());
    writer.setValue(QStringLiteral("Paused"), true);
    // A fresh store sees nothing but the file, and the writer is still alive here, so the value
    // cannot have been saved by its destructor.
    EXPECT_TRUE(JsonSettingsStore(path()).boolValue(QStringLiteral("Paused")));
    writer.remove(QStringLiteral("Paused"));
    EXPECT_FALSE(JsonSettingsStore(path()).contains(QStringLiteral("Paused")));
}

// Setting what the file already holds leaves the file alone; a new value, or a key set anew
// after another process removed it, is written.
TEST_F(JsonSettingsStoreTest, AValueTheFileHoldsIsNotWrittenAgain)
{
    JsonSettingsStore store(path());
    ASSERT_TRUE(store.setValue(QStringLiteral("Paused"), false));
    // Each write replaces the file with a new one.
    const auto inode = [&] {
        // The inode number tells a replaced file from an untouched one even when two writes fall
        // within the same timestamp step.
        struct stat st {};
        ::stat(QFile::encodeName(path()).constData(), &st);
        return st.st_ino;
    };
    const auto written = inode();
    EXPECT_TRUE(store.setValue(QStringLiteral("Paused"), false));
    EXPECT_EQ(inode(), written);
    EXPECT_TRUE(store.setValue(QStringLiteral("Paused"), true));
    EXPECT_NE(inode(), written);
    // The first store last wrote true and is about to be given true again. Comparing with its own
    // memory would skip the write and leave the key missing, so the comparison has to be with the
    // file as the other store left it.
    JsonSettingsStore other(path());
    ASSERT_TRUE(other.remove(QStringLiteral("Paused")));
    EXPECT_TRUE(store.setValue(QStringLiteral("Paused"), true));
    EXPECT_TRUE(JsonSettingsStore(path()).boolValue(QStringLiteral("Paused"), false));
}

TEST_F(JsonSettingsStoreTest, TwoProcessesSharingADomainKeepEachOthersKeys)
{
    // The suite's tool and the tool's stand-alone app open the same domain.
    JsonSettingsStore suite(path());
    // Both stores are open before a key exists, so neither learns of the other's keys by loading
    // at the start. A write that saved just the writer's own view would drop A when B is set, or B
    // when C is set.
    JsonSettingsStore standalone(path());
    suite.setValue(QStringLiteral("A"), 1);
    standalone.setValue(QStringLiteral("B"), 2);
    suite.setValue(QStringLiteral("C"), 3);
    JsonSettingsStore check(path());
    EXPECT_EQ(check.integer(QStringLiteral("A")), 1);
    EXPECT_EQ(check.integer(QStringLiteral("B")), 2);
    EXPECT_EQ(check.integer(QStringLiteral("C")), 3);
    EXPECT_EQ(suite.integer(QStringLiteral("B")), 2);
}

TEST_F(JsonSettingsStoreTest, ADamagedFileIsMovedAsideAndTheStoreStartsEmpty)
{
    // Junk past the size limit is set aside unread.
    const QByteArray junk(RecordFile::defaultSizeLimit + 1, 'x');
    // In order: JSON cut off midway, valid JSON whose top level is an array instead of an object,
    // two bytes that are no JSON text, and a file one byte over the size limit.
    for (const QByteArray &damage : {QByteArray("{\"Paused\": tru"), QByteArray("[1, 2]"), QByteArray("\x00\xff", 2), junk}) {
        // Emptied for each kind of damage, so that the count of set-aside files below is exactly
        // one.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damage);
        file.close();

        JsonSettingsStore store(path());
        EXPECT_TRUE(store.keys().isEmpty());
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("org.quillo.test.json.damaged-*")});
        ASSERT_EQ(aside.size(), 1) << damage.left(40).toStdString();
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damage);

        // Damage does not lock the store: the original path is free again, and the next write
        // creates a good file there.
        EXPECT_TRUE(store.setValue(QStringLiteral("Paused"), true));
        EXPECT_TRUE(JsonSettingsStore(path()).boolValue(QStringLiteral("Paused")));
    }
}

TEST_F(JsonSettingsStoreTest, AWriteThatCannotReachTheDiskIsReportedAndNotKept)
{
    // A plain file stands where the store needs a folder, so creating the path fails even for
    // root, whom read-only permissions would not stop.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    JsonSettingsStore underAFile(dir.filePath(QStringLiteral("blocked/store.json")));
    EXPECT_FALSE(underAFile.setValue(QStringLiteral("A"), 1));
    // After a failed write the value must not linger in memory either, or the program would act on
    // a setting that is gone at the next start.
    EXPECT_FALSE(underAFile.contains(QStringLiteral("A")));
}

struct IntegerCase
{
    const char *name;
    QJsonValue value;
    // Empty when the value must be refused, which keeps a refusal apart from a real 0.
    std::optional<qint64> expected;
};

class AsIntegerTable : public ::testing::TestWithParam<IntegerCase>
{
};

TEST_P(AsIntegerTable, ReadsOnlyWholeNumbers)
{
    EXPECT_EQ(SettingsStore::asInteger(GetParam().value), GetParam().expected);
}

// JSON has one number type, so 3.0 counts as the integer 3, while 2.5 would need rounding and
// 1e300 is far beyond a qint64. Text and booleans are not converted. The names become part of the
// test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AsIntegerTable,
    ::testing::Values(IntegerCase{"zero", QJsonValue(0), 0}, IntegerCase{"one", QJsonValue(1), 1},
                      IntegerCase{"negative", QJsonValue(-5), -5}, IntegerCase{"whole_double", QJsonValue(3.0), 3},
                      IntegerCase{"fraction", QJsonValue(2.5), std::nullopt},
                      IntegerCase{"string", QJsonValue(QStringLiteral("3")), std::nullopt},
                      IntegerCase{"bool", QJsonValue(true), std::nullopt},
                      IntegerCase{"null", QJsonValue(), std::nullopt},
                      IntegerCase{"huge", QJsonValue(1e300), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
