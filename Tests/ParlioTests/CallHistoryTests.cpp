/*
 * Follows the call history from its JSON form through its file on disk to the texts and share
 * cards made from it. Records built by call() are encoded, spliced with damage or appended, and
 * what comes back is compared with what has to survive. The file tests work in temporary folders;
 * append() hands the merged history back through its second argument, while its result says
 * whether the save happened or the lock was busy. The remaining tests pin the summary window, the
 * rounding of durations and percentages, and the card contents.
 */
#include "CallHistory.h"
#include "ShareCardContent.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// A fixed UTC instant keeps encoded dates and cutoffs independent of the machine's clock and time
// zone.
const QDateTime noon(QDate(2025, 3, 4), QTime(12, 0), Qt::UTC);

// The random id makes two calls with the same app and start different records. Later checks rely
// on the fixed part of the tally, such as its 2 interruptions, which two counted calls add up to
// 4.
CallRecord call(const QString &app, const QDateTime &start, double you = 60, double others = 120)
{
    return CallRecord{QUuid::createUuid(), app, start, TalkMeter::Tally{you, others, 5, 300, 2, 30, -20}};
}

// A file that cannot be opened gives the same result as an empty one, so a missing file shows up
// as a failed comparison in the caller.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
}

TEST(CallHistory, RoundTripsWithWholeSecondsUpperCaseIdsAndSortedKeys)
{
    // The start is 2.5 s past noon and is written as 12:00:02, so the fraction is dropped. The
    // expected record is moved to the whole second further down for the same reason.
    CallRecord record = call(u"Zoom"_s, noon.addMSecs(2500));
    const QByteArray json = CallHistory::encode({record});
    EXPECT_TRUE(json.contains("\"start\": \"2025-03-04T12:00:02Z\"")) << json.constData();
    EXPECT_TRUE(json.contains(record.id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
    EXPECT_LT(json.indexOf("\"app\""), json.indexOf("\"id\""));
    EXPECT_LT(json.indexOf("\"elapsed\""), json.indexOf("\"you\""));
    EXPECT_TRUE(json.contains("\"interruptions\": 2,"));

    const auto decoded = CallHistory::decode(json);
    ASSERT_TRUE(decoded && decoded->complete());
    record.start = noon.addSecs(2);
    EXPECT_EQ(decoded->records, QList<CallRecord>{record});
}

// One record that must not decode, as raw JSON text, to be placed among sound ones.
struct BadRecordCase
{
    const char *name;
    QByteArray record;
};
class CallHistoryBadRecord : public ::testing::TestWithParam<BadRecordCase> {};
TEST_P(CallHistoryBadRecord, CostsOnlyItself)
{
    const QList<CallRecord> good{call(u"Zoom"_s, noon), call(u"Teams"_s, noon.addSecs(60))};
    QByteArray json = CallHistory::encode(good);
    // The first brace opens the first sound record, so the bad one lands in front of it. Both
    // sound records then follow the damage, which shows that decoding goes on past a bad entry
    // instead of stopping there.
    json.insert(json.indexOf('{'), GetParam().record + ',');
    const auto decoded = CallHistory::decode(json);
    // A readable array gives a value even when entries in it are bad; those are only counted in
    // skipped.
    ASSERT_TRUE(decoded) << json.constData();
    EXPECT_EQ(decoded->records, good);
    EXPECT_EQ(decoded->skipped, 1);
}
// A complete tally, so that a case using it is refused for its one wrong field and not for its
// numbers.
const QByteArray tally = R"("tally": {"elapsed": 1, "interruptions": 0, "longestStretch": 0, "loudestCallDB": -160,
                           "others": 0, "overlap": 0, "you": 0})";
// Each case has a single reason to be refused. The value -1e300 is a valid JSON number and fits a
// double, but it is far outside the range of a float, which ends near 3.4e38, so that record is
// skipped too.
INSTANTIATE_TEST_SUITE_P(Cases, CallHistoryBadRecord,
    ::testing::Values(
        BadRecordCase{"missing_app", R"({"id": "6B1C79B0-2D4E-4F65-9B1C-3E0E8B9C1A11", "start": "2025-03-04T09:15:02Z", )"
                                         + tally + "}"},
        BadRecordCase{"app_not_text", R"({"app": 3, "id": "6B1C79B0-2D4E-4F65-9B1C-3E0E8B9C1A11",
                                          "start": "2025-03-04T09:15:02Z", )" + tally + "}"},
        BadRecordCase{"bad_id", R"({"app": "Zoom", "id": "nope", "start": "2025-03-04T09:15:02Z", )" + tally + "}"},
        BadRecordCase{"bad_date", R"({"app": "Zoom", "id": "6B1C79B0-2D4E-4F65-9B1C-3E0E8B9C1A11",
                                      "start": "4 March 2025", )" + tally + "}"},
        BadRecordCase{"tally_missing_key", R"({"app": "Zoom", "id": "6B1C79B0-2D4E-4F65-9B1C-3E0E8B9C1A11",
                                              "start": "2025-03-04T09:15:02Z", "tally": {"you": 1}})"},
        BadRecordCase{"tally_number_beyond_float", R"({"app": "Zoom", "id": "6B1C79B0-2D4E-4F65-9B1C-3E0E8B9C1A11",
            "start": "2025-03-04T09:15:02Z", "tally": {"elapsed": 1, "interruptions": 0, "longestStretch": 0,
            "loudestCallDB": -1e300, "others": 0, "overlap": 0, "you": 0}})"},
        BadRecordCase{"not_an_object", "[1, 2]"}),
    [](const auto &info) { return std::string(info.param.name); });

// Ids are compared as values, so their letter case in the file does not matter. Unknown keys in
// the record or in its tally are passed over without counting as damage, and complete() stays
// true.
TEST(CallHistory, AcceptsLowerCaseIdsAndExtraKeys)
{
    const QByteArray json = R"([{"app": "Zoom", "id": "6b1c79b0-2d4e-4f65-9b1c-3e0e8b9c1a11", "extra": true,
        "start": "2025-03-04T09:15:02Z", "tally": {"elapsed": 1, "interruptions": 0, "longestStretch": 0,
        "loudestCallDB": -160, "others": 0, "overlap": 0, "you": 0, "more": 1}}])";
    const auto decoded = CallHistory::decode(json);
    ASSERT_TRUE(decoded && decoded->complete());
    ASSERT_EQ(decoded->records.size(), 1);
    EXPECT_EQ(decoded->records.front().id, QUuid::fromString(u"6B1C79B0-2D4E-4F65-9B1C-3E0E8B9C1A11"_s));
}

// An object, cut-off JSON and empty input give no value at all, which callers can tell apart from
// an empty history or one with skipped entries.
TEST(CallHistory, SomethingElseThanAnArrayIsNoHistory)
{
    EXPECT_FALSE(CallHistory::decode("{}"));
    EXPECT_FALSE(CallHistory::decode("[{"));
    EXPECT_FALSE(CallHistory::decode(""));
}

// One damaged file. The word SOUND in its bytes is replaced by two encoded calls before writing,
// and readable says how many of those two have to be carried on.
struct DamagedCalls
{
    const char *name;
    QByteArray bytes; // "sparse": 50 MB of zeros
    int readable;     // of the two sound calls the file holds
};
class CallHistoryFileDamage : public ::testing::TestWithParam<DamagedCalls> {};

// A file holding anything that does not read is set aside whole before the next save or clear,
// never written over, and the calls that read are carried on.
TEST_P(CallHistoryFileDamage, IsSetAsideBeforeTheNextSaveOrClear)
{
    const DamagedCalls &c = GetParam();
    QTemporaryDir dir;
    CallHistoryFile file(dir.filePath(u"Parlio/calls.json"_s));
    // The folder is made here because opening a file for writing does not create its parent
    // folder.
    QDir().mkpath(dir.filePath(u"Parlio"_s));
    const QList<CallRecord> sound{call(u"Zoom"_s, noon), call(u"Teams"_s, noon.addSecs(60))};
    QByteArray bytes = c.bytes;
    // mid(1) drops the opening bracket and chopped(2) the last two bytes, so the objects can be
    // set into another array, an object or a truncated text. Bytes without the word stay as they
    // are.
    bytes.replace("SOUND", CallHistory::encode(sound).mid(1).chopped(2)); // the two objects of the array
    if (c.bytes == "sparse") {
        QFile sparse(file.path());
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // Extending the file by resize avoids building 50 MB in memory, and further down only the
        // size of the file set aside is compared.
        ASSERT_TRUE(sparse.resize(50LL * 1024 * 1024));
    } else {
        writeAll(file.path(), bytes);
    }
    // The truncated case contains both sound calls and still has readable 0, because text that is
    // no complete JSON array yields nothing. With one bad entry in a whole array it is 2.
    const QList<CallRecord> carried = sound.mid(0, c.readable);
    EXPECT_EQ(file.load(), carried);
    // The wildcard also matches side files such as a lock or a damaged copy, so the check covers
    // more than the history itself.
    const QStringList before = QDir(dir.filePath(u"Parlio"_s)).entryList({u"calls.json*"_s});
    EXPECT_EQ(before, QStringList{u"calls.json"_s}); // loading changes nothing

    const CallRecord record = call(u"Meet"_s, noon.addSecs(120));
    QList<CallRecord> merged;
    // The merged list is the readable calls followed by the new one, and loading again shows that
    // the same list reached the disk.
    ASSERT_EQ(file.append({record}, merged), CallHistoryFile::Result::Saved);
    EXPECT_EQ(merged, carried + QList<CallRecord>{record});
    EXPECT_EQ(file.load(), merged);
    QStringList aside = QDir(dir.filePath(u"Parlio"_s)).entryList({u"calls.json.damaged-*"_s});
    ASSERT_EQ(aside.size(), 1);
    if (c.bytes == "sparse") {
        EXPECT_EQ(QFileInfo(dir.filePath(u"Parlio/"_s + aside.front())).size(), 50LL * 1024 * 1024);
    } else {
        EXPECT_EQ(readAll(dir.filePath(u"Parlio/"_s + aside.front())), bytes);
    }

    // Damaged again, then cleared: the damage is kept too.
    writeAll(file.path(), bytes.isEmpty() ? "junk" : "[" + bytes);
    // The bracket put in front is never closed, so the text no longer parses as a whole, even in
    // the cases whose sound calls were readable before.
    ASSERT_EQ(file.clear(), CallHistoryFile::Result::Saved);
    EXPECT_TRUE(file.load().isEmpty());
    aside = QDir(dir.filePath(u"Parlio"_s)).entryList({u"calls.json.damaged-*"_s});
    // Both copies are made within moments of each other, so their names must differ or the second
    // would replace the first.
    EXPECT_EQ(aside.size(), 2);
}
INSTANTIATE_TEST_SUITE_P(
    Files, CallHistoryFileDamage,
    ::testing::Values(DamagedCalls{"not_json", "[{ not json", 0},
                      DamagedCalls{"truncated", "[SOUND,{\"app\": \"Zo", 0},
                      DamagedCalls{"a_record_of_wrong_types", R"([SOUND,{"app": 3, "id": [], "start": 1, "tally": "long"}])", 2},
                      DamagedCalls{"a_number_not_a_record", "[SOUND,42]", 2},
                      DamagedCalls{"an_object", R"({"calls": [SOUND]})", 0},
                      DamagedCalls{"fifty_megabytes_of_junk", "sparse", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// append() merges with what is on disk at that moment, not with what its own object last saw:
// standAlone never loaded the file, yet its merged list starts with the call that suite saved.
TEST(CallHistoryFile, TwoWritersKeepEachOthersCalls)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Parlio/calls.json"_s);
    CallHistoryFile suite(path), standAlone(path);
    const CallRecord first = call(u"Zoom"_s, noon), second = call(u"Teams"_s, noon.addSecs(600));
    QList<CallRecord> suiteHistory, standAloneHistory;
    ASSERT_EQ(suite.append({first}, suiteHistory), CallHistoryFile::Result::Saved);
    // The stand-alone app still holds only its own call in memory.
    ASSERT_EQ(standAlone.append({second}, standAloneHistory), CallHistoryFile::Result::Saved);
    EXPECT_EQ(standAloneHistory, (QList<CallRecord>{first, second}));
    // Saving the first again adds nothing twice.
    ASSERT_EQ(suite.append({first}, suiteHistory), CallHistoryFile::Result::Saved);
    EXPECT_EQ(suite.load(), (QList<CallRecord>{first, second}));
}

TEST(CallHistoryFile, KeepsTheNewestFiveHundred)
{
    QTemporaryDir dir;
    CallHistoryFile file(dir.filePath(u"calls.json"_s));
    QList<CallRecord> records;
    for (int i = 0; i < 501; ++i)
        records.append(call(u"Zoom"_s, noon.addSecs(i * 60)));
    QList<CallRecord> merged;
    ASSERT_EQ(file.append(records, merged), CallHistoryFile::Result::Saved);
    ASSERT_EQ(merged.size(), 500);
    // 501 calls exceed the limit by one. The oldest, records[0], is dropped, so the list runs from
    // records[1] to records[500], oldest first.
    EXPECT_EQ(merged.front(), records[1]);
    EXPECT_EQ(merged.back(), records[500]);
}

TEST(CallHistoryFile, ABusyLockLeavesTheFileAlone)
{
    QTemporaryDir dir;
    CallHistoryFile file(dir.filePath(u"calls.json"_s));
    // The lock is a separate file beside the history. flock() belongs to the open file
    // description, so holding it through this descriptor shuts out the history's own attempt even
    // though both are in one process.
    const int fd = ::open(QFile::encodeName(file.path() + u".lock"_s).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    QList<CallRecord> merged;
    EXPECT_EQ(file.append({call(u"Zoom"_s, noon)}, merged), CallHistoryFile::Result::Busy);
    EXPECT_EQ(file.clear(), CallHistoryFile::Result::Busy);
    // Neither refused call may leave a file behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(file.path()));
    ::close(fd);
    // Closing the descriptor released the lock. Clearing now succeeds although no history existed,
    // and it writes an empty array.
    EXPECT_EQ(file.clear(), CallHistoryFile::Result::Saved);
    EXPECT_EQ(QJsonDocument::fromJson(readAll(file.path())).array(), QJsonArray());
}

// The first call began one millisecond before the seven-day cutoff and is left out, while the
// second began exactly on it and counts. That leaves 30 + 30 = 60 s for you and 90 + 50 = 140 s
// for the others, hence a share of 60 / 200 and 2 + 2 interruptions.
TEST(CallHistorySummary, CountsFromExactlyTheCutoff)
{
    const QList<CallRecord> records{call(u"Zoom"_s, noon.addSecs(-7 * 86400).addMSecs(-1), 10, 10),
                                    call(u"Zoom"_s, noon.addSecs(-7 * 86400), 30, 90),
                                    call(u"Teams"_s, noon.addSecs(-60), 30, 50)};
    const CallSummary summary = CallHistory::summary(records, noon, 7);
    EXPECT_EQ(summary.calls, 2);
    EXPECT_EQ(summary.you, 60);
    EXPECT_EQ(summary.share, 60.0 / 200.0);
    EXPECT_EQ(summary.interruptions, 4);

    EXPECT_EQ(CallHistory::summary({}, noon, 7), CallSummary{});
    // A call in which nobody talked has no share, since it would be 0 / 0.
    EXPECT_EQ(CallHistory::summary({call(u"Zoom"_s, noon, 0, 0)}, noon, 7).share, std::nullopt);
}

struct DurationCase
{
    const char *name;
    double seconds;
    QString text;
};
class FormatDuration : public ::testing::TestWithParam<DurationCase> {};
TEST_P(FormatDuration, Reads)
{
    EXPECT_EQ(Format::duration(GetParam().seconds), GetParam().text);
}
// Rounding to whole seconds comes before the split into units: 59.5 becomes 60 and reads 1m 00s,
// and 3599.5 becomes 3600 and reads 1h 0m. From an hour on the seconds are dropped, so 3725 = 3600
// + 2 × 60 + 5 reads 1h 2m. NaN, infinity and numbers as large as 1e300 read as a dash.
INSTANTIATE_TEST_SUITE_P(Cases, FormatDuration,
    ::testing::Values(DurationCase{"zero", 0, u"0s"_s}, DurationCase{"under_half", 59.4, u"59s"_s},
                      DurationCase{"half_rounds_up", 59.5, u"1m 00s"_s}, DurationCase{"minute", 61, u"1m 01s"_s},
                      DurationCase{"just_under_hour", 3599.4, u"59m 59s"_s},
                      DurationCase{"rounds_to_hour", 3599.5, u"1h 0m"_s}, DurationCase{"hour", 3600, u"1h 0m"_s},
                      DurationCase{"hour_two", 3725, u"1h 2m"_s}, DurationCase{"long", 45000, u"12h 30m"_s},
                      DurationCase{"negative", -4, u"-4s"_s},
                      DurationCase{"nan", std::numeric_limits<double>::quiet_NaN(), u"–"_s},
                      DurationCase{"infinite", std::numeric_limits<double>::infinity(), u"–"_s},
                      DurationCase{"huge", 1e300, u"–"_s}),
    [](const auto &info) { return std::string(info.param.name); });

struct PercentCase
{
    const char *name;
    std::optional<double> share;
    QString text;
};
class FormatPercent : public ::testing::TestWithParam<PercentCase> {};
TEST_P(FormatPercent, Reads)
{
    EXPECT_EQ(Format::percent(GetParam().share), GetParam().text);
}
// 0.425 is 42.5 percent and rounds up to 43%, while 0.423 stays at 42%. A missing share, NaN and
// an absurdly large one all read as the same dash.
INSTANTIATE_TEST_SUITE_P(Cases, FormatPercent,
    ::testing::Values(PercentCase{"none", std::nullopt, u"–"_s}, PercentCase{"share", 0.423, u"42%"_s},
                      PercentCase{"half_up", 0.425, u"43%"_s}, PercentCase{"whole", 1.0, u"100%"_s},
                      PercentCase{"nan", std::numeric_limits<double>::quiet_NaN(), u"–"_s},
                      PercentCase{"huge", 1e300, u"–"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// 1925 s elapsed is 32 × 60 + 5, hence 32m 05s, and 600 s out of 600 + 1200 is a third, shown as
// 33%.
TEST(ParlioCards, CallCardNeedsHalfASecondOfTalk)
{
    CallRecord record = call(u"Zoom"_s, noon, 600, 1200);
    record.tally.elapsed = 1925;
    record.tally.longestStretch = 95;
    const ShareCardContent card = ParlioCards::call(record);
    EXPECT_EQ(card.eyebrow, u"Zoom call · 32m 05s"_s);
    EXPECT_EQ(card.number, u"33%"_s);
    EXPECT_EQ(card.label, u"of the talking was me"_s);
    EXPECT_EQ(card.rows, (QList<ShareCardContent::Row>{{u"I talked"_s, u"10m 00s"_s},
                                                       {u"Everyone else"_s, u"20m 00s"_s},
                                                       {u"Longest stretch"_s, u"1m 35s"_s},
                                                       {u"Interruptions"_s, u"2"_s}}));

    // 0.2 + 0.3 adds up to half a second of talk, which is still too little for a share, so the
    // number falls back to the dash.
    record.tally.you = 0.2;
    record.tally.others = 0.3;
    EXPECT_EQ(ParlioCards::call(record).share, std::nullopt);
    EXPECT_EQ(ParlioCards::call(record).number, u"–"_s);
}

// The summaries are filled in the order calls, share, seconds for you, interruptions. Zero takes
// the plural like two does, and without a share the number is a dash.
TEST(ParlioCards, WeekCardSaysCallOnlyForOne)
{
    const ShareCardContent empty = ParlioCards::week(CallSummary{});
    EXPECT_EQ(empty.eyebrow, u"This week · 0 calls"_s);
    EXPECT_EQ(empty.number, u"–"_s);
    EXPECT_EQ(ParlioCards::week(CallSummary{1, 0.5, 60, 1}).eyebrow, u"This week · 1 call"_s);
    const ShareCardContent two = ParlioCards::week(CallSummary{2, 0.25, 3725, 3});
    EXPECT_EQ(two.eyebrow, u"This week · 2 calls"_s);
    EXPECT_EQ(two.number, u"25%"_s);
    EXPECT_EQ(two.rows, (QList<ShareCardContent::Row>{{u"I talked"_s, u"1h 2m"_s}, {u"Interruptions"_s, u"3"_s}}));
}
