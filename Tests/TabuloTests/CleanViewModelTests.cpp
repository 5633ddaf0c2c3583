/*
 * Checks the texts and counts the clean view shows, first through static wording functions fed
 * plain numbers, then through a view model bound to a real cleaner on a test folder. The folder
 * tests write files, rescan, and then read the model, because its totals and rows reflect the
 * cleaner's last scan. Actions go the other way: a call on the model changes the cleaner's setting
 * or moves files, and the test reads the result back from the model, the settings or the disk.
 */
#include "CleanViewModel.h"
#include "TabuloTestFolder.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

struct CountCase
{
    const char *name;
    int count;
    QString title;
    // Left null for a count of zero, which QString compares as equal to an empty string: no line
    // is shown.
    QString other;
    QString empty;
    QString kept;
};

class CleanViewCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(CleanViewCounts, WordTheCountWithTheSingularOnlyForOne)
{
    const CountCase &c = GetParam();
    EXPECT_EQ(CleanViewModel::title(c.count), c.title);
    EXPECT_EQ(CleanViewModel::otherLine(c.count), c.other);
    EXPECT_EQ(CleanViewModel::emptyDetail(c.count), c.empty);
    EXPECT_EQ(CleanViewModel::keptLine(c.count), c.kept);
}

// The last argument names each case after its label, so a failure reads "one" rather than an
// index; labels must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Counts, CleanViewCounts,
    ::testing::Values(
        CountCase{"zero", 0, u"0 files to put away"_s, {}, u"Nothing to sort right now."_s,
                  u"0 installers are for apps you already have."_s},
        CountCase{"one", 1, u"1 file to put away"_s, u"1 other file stays where it is."_s,
                  u"No files match your rules. 1 other file left alone."_s, u"1 installer is for an app you already have."_s},
        CountCase{"three", 3, u"3 files to put away"_s, u"3 other files stay where they are."_s,
                  u"No files match your rules. 3 other files left alone."_s,
                  u"3 installers are for apps you already have."_s}),
    [](const auto &info) { return std::string(info.param.name); });

// The second argument is the full count, which may exceed the names passed: two names out of 3
// give "+1".
TEST(CleanViewPreview, NamesTwoFilesAndCountsTheRest)
{
    EXPECT_EQ(CleanViewModel::preview({u"a.png"_s}, 1), u"a.png"_s);
    EXPECT_EQ(CleanViewModel::preview({u"a.png"_s, u"b.png"_s}, 2), u"a.png, b.png"_s);
    EXPECT_EQ(CleanViewModel::preview({u"a.png"_s, u"b.png"_s}, 3), u"a.png, b.png +1"_s);
    // Raw paths are cut to their file names and the count comes from the list itself: 4 paths less
    // 2 named leaves "+2".
    EXPECT_EQ(CleanViewModel::preview(QList<QByteArray>{"/d/a.png", "/d/b.png", "/d/c.png", "/d/d.png"}),
              u"a.png, b.png +2"_s);
}

class CleanViewTest : public TabuloTestFolder
{
protected:
    // Binds the cleaner on each access, so no test has to connect the two first.
    CleanViewModel &model()
    {
        m_model.setCleaner(&cleaner());
        return m_model;
    }
    // An unknown field yields an empty string rather than an error, and the row must exist.
    QString rowField(int row, const char *field) { return model().rows().at(row).toMap().value(QLatin1String(field)).toString(); }

private:
    CleanViewModel m_model;
};

TEST_F(CleanViewTest, ListsOnlyTheRulesThatTakeFiles)
{
    write(desk("a.png"));
    write(desk("b.png"));
    write(desk("c.png"));
    write(desk("song.mp3"));
    cleaner().rescan();
    EXPECT_EQ(model().total(), 3);
    EXPECT_EQ(model().title(), u"3 files to put away"_s);
    // Stops here on a mismatch, since reading row 0 of an empty list would abort the run.
    ASSERT_EQ(model().rows().size(), 1);
    EXPECT_EQ(rowField(0, "name"), u"Images"_s);
    EXPECT_EQ(rowField(0, "count"), u"3"_s);
    EXPECT_EQ(rowField(0, "preview"), u"a.png, b.png +1"_s);
    EXPECT_EQ(rowField(0, "help"), u"Moves to ~/Desktop/Images"_s);
    EXPECT_EQ(model().otherText(), u"1 other file stays where it is."_s);
    EXPECT_EQ(model().cleanTitle(), u"Clean Desktop"_s);
}

TEST_F(CleanViewTest, AFolderOfFilesNoRuleTakesIsCleanButNotEmpty)
{
    for (const char *name : {"a.mp3", "b.mp3", "c.mp3"})
        write(desk(name));
    cleaner().rescan();
    EXPECT_EQ(model().total(), 0);
    EXPECT_EQ(model().emptyHeadline(), u"Your Desktop folder is clean"_s);
    EXPECT_EQ(model().emptyDetail(), u"No files match your rules. 3 other files left alone."_s);
}

TEST_F(CleanViewTest, KeptInstallersMoveToTheInstalledRowWhenTrashingIsTurnedOn)
{
    write(desk("Figma-124.3.dmg"));
    write(desk("Zed-1.0.dmg"));
    installApp(u"com.figma.Desktop"_s, u"Figma"_s);
    installApp(u"dev.zed.Zed"_s, u"Zed"_s);
    cleaner().rescan();
    EXPECT_EQ(model().keptCount(), 2);
    EXPECT_EQ(model().keptText(), u"2 installers are for apps you already have."_s);
    EXPECT_EQ(model().installedCount(), 0);

    // The spy has to exist before the switch, or the signal would be missed.
    QSignalSpy spy(&model(), &CleanViewModel::changed);
    model().trashThemInstead();
    EXPECT_GE(spy.count(), 1);
    EXPECT_TRUE(defaults.boolValue(u"TrashInstalledInstallers"_s));
    EXPECT_EQ(model().keptCount(), 0);
    EXPECT_EQ(model().installedCount(), 2);
    // Installers bound for the Trash get no rule row, yet the title's total still includes them.
    EXPECT_TRUE(model().rows().isEmpty());
    EXPECT_EQ(model().title(), u"2 files to put away"_s);
    EXPECT_EQ(model().installedPreview(), u"To the Trash: Figma-124.3.dmg, Zed-1.0.dmg"_s);
    EXPECT_EQ(model().installedHelp(), u"Moves to the Trash. Figma-124.3.dmg (Figma), Zed-1.0.dmg (Zed)"_s);
}

TEST_F(CleanViewTest, CleanGoesToTheCleaner)
{
    write(desk("a.png"));
    cleaner().rescan();
    model().clean();
    EXPECT_TRUE(exists(desk("Images/a.png")));
    EXPECT_EQ(model().total(), 0);
    // The Images folder just made on the Desktop is not counted as an other file, so the zero
    // wording appears.
    EXPECT_EQ(model().emptyDetail(), u"Nothing to sort right now."_s);
}

} // namespace
