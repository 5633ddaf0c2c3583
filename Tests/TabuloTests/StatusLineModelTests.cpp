/*
 * Checks the wording, symbol and Undo button of the status line. The text functions are static and
 * get plain counts or a fixed time. The fixture's tests run real cleans and undos and follow the
 * line through its states: nothing, cleaned, undone, and a last clean read back from disk. The
 * locale is set to US English where times and counts are worded, so the machine's own settings
 * don't change the expected text.
 */
#include "StatusLineModel.h"
#include "TabuloTestFolder.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

struct SummaryCase
{
    // Used as the test's name suffix, so only letters, digits and underscores are allowed.
    const char *name;
    int moved;
    // Counted apart from moved: 3 and 1 mean three files moved plus one installer trashed, not
    // three in all.
    int trashed;
    QString expected;
};

class StatusLineSummary : public ::testing::TestWithParam<SummaryCase> {};

// A count of zero leaves its part out, and the word "Moved" passes to the installers when no file
// was moved. Only two zeros give "Nothing was moved".
TEST_P(StatusLineSummary, NamesWhatWasMovedAndTrashed)
{
    EXPECT_EQ(StatusLineModel::summary(GetParam().moved, GetParam().trashed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusLineSummary,
    ::testing::Values(SummaryCase{"one_file", 1, 0, u"Moved 1 file"_s},
                      SummaryCase{"files_and_installer", 3, 1, u"Moved 3 files \u00B7 1 installer to the Trash"_s},
                      SummaryCase{"nothing", 0, 0, u"Nothing was moved"_s},
                      SummaryCase{"only_installers", 0, 2, u"Moved 2 installers to the Trash"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StatusLineText, UndoneSaysWhatWasMissing)
{
    // With nothing missing, the second sentence is dropped altogether.
    EXPECT_EQ(StatusLineModel::undoneText(1, 0), u"Put back 1 file."_s);
    EXPECT_EQ(StatusLineModel::undoneText(2, 1), u"Put back 2 files. 1 were missing."_s);
}

TEST(StatusLineText, ARecordWithoutItsFolderLeavesOutTheFromPart)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The current time is passed in, so the age comes from the record alone: 300 seconds before it
    // reads as 5 minutes.
    const QDateTime now(QDate(2026, 3, 5), QTime(12, 0));
    CleanRecord record;
    record.date = now.addSecs(-300);
    // The source is left unset here, as the text must still read well without a folder name.
    record.moves = {CleanMove{"/h/Desktop/a.png", "/h/Desktop/Images/a.png", std::nullopt}};
    EXPECT_EQ(StatusLineModel::lastCleanText(record, now), u"Last clean moved 1 file 5 minutes ago"_s);
    record.source = "/h/Desktop";
    // Repeating the first move is enough to reach the plural, since the text uses only the number
    // of moves.
    record.moves << record.moves.first();
    EXPECT_EQ(StatusLineModel::lastCleanText(record, now), u"Last clean moved 2 files from Desktop 5 minutes ago"_s);
}

// The three things the line shows, and nothing without a record.
class StatusLineTest : public TabuloTestFolder
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Sets the cleaner on each call. After dropCleaner() the next line() therefore attaches the
    // model to the new cleaner.
    StatusLineModel &line()
    {
        m_line.setCleaner(&cleaner());
        return m_line;
    }

private:
    StatusLineModel m_line;
};

TEST_F(StatusLineTest, ACleanShowsItsSummaryWithACheckAndUndo)
{
    EXPECT_EQ(line().state(), StatusLineModel::State::Nothing);
    EXPECT_FALSE(line().showsUndo());
    write(desk("a.png"));
    cleaner().clean();
    EXPECT_EQ(line().state(), StatusLineModel::State::Cleaned);
    EXPECT_EQ(line().text(), u"Moved 1 file"_s);
    EXPECT_EQ(line().failedText(), QString());
    EXPECT_EQ(line().symbol(), u"checkmark.circle.fill"_s);
    EXPECT_FALSE(line().warning());
    EXPECT_TRUE(line().showsUndo());
}

TEST_F(StatusLineTest, ACleanWhoseMovesAllFailedWarnsInAmber)
{
    // A file named Images stops the folder of that name from being created, so moving a.png fails.
    // The blocking file has no extension and matches no rule, which keeps the failure count at 1.
    write(desk("Images")); // a file where the rule's folder would go
    write(desk("a.png"));
    cleaner().clean();
    EXPECT_EQ(line().state(), StatusLineModel::State::Cleaned);
    // The failures are kept in a separate text, so this part reads the same as for a clean that
    // had nothing to do.
    EXPECT_EQ(line().text(), u"Nothing was moved"_s);
    EXPECT_EQ(line().failedText(), u" \u00B7 1 couldn't be moved"_s);
    EXPECT_EQ(line().symbol(), u"exclamationmark.triangle.fill"_s);
    EXPECT_TRUE(line().warning());
    EXPECT_FALSE(line().showsUndo()); // nothing to undo
}

TEST_F(StatusLineTest, AnUndoThatFoundAFileMissingSaysSoWithoutUndo)
{
    for (const char *name : {"a.png", "b.png", "c.png"})
        write(desk(name));
    cleaner().clean();
    // Removed behind the cleaner's back: three moves are recorded but only two files can return,
    // hence 2 put back and 1 missing.
    ASSERT_TRUE(QFile::remove(QFile::decodeName(desk("Images/c.png"))));
    line().undo();
    EXPECT_EQ(line().state(), StatusLineModel::State::Undone);
    EXPECT_EQ(line().text(), u"Put back 2 files. 1 were missing."_s);
    EXPECT_EQ(line().symbol(), u"arrow.uturn.backward.circle.fill"_s);
    EXPECT_FALSE(line().showsUndo());
}

TEST_F(StatusLineTest, AfterARestartTheRecordOnDiskIsOfferedForUndo)
{
    write(desk("a.png"));
    write(desk("b.pdf"));
    cleaner().clean();
    // Stands for a restart: the next cleaner knows about the clean only through the record on
    // disk, so the state is LastClean and not Cleaned.
    dropCleaner();
    // Moves the fake clock on by 300 seconds, which gives the 5 minutes in the text.
    platform.fakeClock().advance(300);
    EXPECT_EQ(line().state(), StatusLineModel::State::LastClean);
    EXPECT_EQ(line().text(), u"Last clean moved 2 files from Desktop 5 minutes ago"_s);
    EXPECT_TRUE(line().showsUndo());
    // The undo runs from the stored record, and both files return although they went to different
    // rule folders.
    line().undo();
    EXPECT_TRUE(exists(desk("a.png")));
    EXPECT_TRUE(exists(desk("b.pdf")));
}

} // namespace
