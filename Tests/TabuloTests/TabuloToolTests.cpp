/*
 * Checks what the tool tells its host: status line, quick action, daily tally and call for
 * attention. Tests change the Desktop, have the cleaner rescan or clean, and read the answers
 * straight away, with no event loop, because the worker runs inline. Activating starts the watch
 * and picks up what is on the Desktop; cleaning swaps the Clean offer for Undo until it is used or
 * runs out.
 */
#include "TabuloTool.h"
#include "TabuloTestFolder.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

class TabuloToolTest : public TabuloTestFolder
{
protected:
    // Made on first use over the fixture's platform. It has its own cleaner and rules, so the
    // fixture's cleaner() and rules() play no part here.
    TabuloTool &tool()
    {
        if (!m_tool)
            m_tool = std::make_unique<TabuloTool>(platform, CleanerWorker::Mode::Inline);
        return *m_tool;
    }
    QByteArray loose(const QByteArray &name) const { return QFile::encodeName(desktop()) + '/' + name; }
    // Reads the tool without making it, so tool() must have been called before. "none" stands for
    // no action on offer.
    QString action() const
    {
        const auto a = m_tool->quickAction();
        return a ? a->title : u"none"_s;
    }

private:
    std::unique_ptr<TabuloTool> m_tool;
};

TEST_F(TabuloToolTest, IsTheFilesToolWithItsOwnSettingsAndSupportFolder)
{
    EXPECT_EQ(tool().id(), u"tabulo"_s);
    EXPECT_EQ(tool().tagline(), u"Sorts loose Desktop files into folders"_s);
    EXPECT_EQ(tool().group(), ToolGroup::Files);
    tool().cleaner().setTrashesInstalledInstallers(true);
    // The value is looked up in the platform's store for the tool, which shows that the setter
    // writes through at once.
    EXPECT_EQ(platform.fakeSettings().store(u"org.quillo.tabulo"_s).value(u"TrashInstalledInstallers"_s),
              QJsonValue(true));
    EXPECT_EQ(tool().rules().filePath(), platform.paths().dataHome() + u"/Tabulo/rules.json"_s);
    // Compares addresses: the cleaner must sort by the very store the tool hands out, not by a
    // copy.
    EXPECT_EQ(&tool().cleaner().rules(), &tool().rules());
}

TEST_F(TabuloToolTest, StatusAndActionFollowTheCleaner)
{
    // Attached before activate(), so the signals sent while starting are counted.
    QSignalSpy spy(&tool(), &ToolModule::changed);
    EXPECT_FALSE(tool().cleaner().isWatching());
    tool().activate();
    EXPECT_TRUE(tool().cleaner().isWatching());
    EXPECT_GE(spy.count(), 1);
    EXPECT_EQ(tool().status(), u"Desktop is tidy"_s);
    EXPECT_EQ(action(), u"none"_s);
    EXPECT_EQ(tool().today(), (ToolTally{0, u"tidied"_s}));

    write(loose("a.png"));
    tool().cleaner().rescan();
    EXPECT_EQ(tool().status(), u"1 loose file on Desktop"_s);
    write(loose("b.pdf"));
    write(loose("c.jpg"));
    write(loose("d.txt"));
    tool().cleaner().rescan();
    EXPECT_EQ(tool().status(), u"4 loose files on Desktop"_s);
    EXPECT_EQ(action(), u"Clean"_s);
    EXPECT_EQ(tool().quickAction()->help, u"Put the loose files away now"_s);

    // Runs the offered Clean. All 4 files go, which gives both the status and the tally of 4.
    tool().quickAction()->perform();
    EXPECT_EQ(tool().status(), u"Put away 4 files just now"_s);
    EXPECT_EQ(action(), u"Undo"_s);
    EXPECT_EQ(tool().quickAction()->symbol, u"arrow.uturn.backward"_s);
    EXPECT_EQ(tool().today(), (ToolTally{4, u"tidied"_s}));

    write(loose("new.png")); // new loose files show, and Undo stays
    tool().cleaner().rescan();
    EXPECT_EQ(tool().status(), u"1 loose file on Desktop"_s);
    EXPECT_EQ(action(), u"Undo"_s);
    // With no loose file left, the status falls back to the report of the last clean, which the
    // time checks below need.
    QFile::remove(QFile::decodeName(loose("new.png")));
    tool().cleaner().rescan();

    // The report and its Undo last while less than 600 has passed on the fake clock: at 599.9 they
    // stand, and 0.1 more ends both.
    platform.fakeClock().advance(599.9);
    EXPECT_EQ(tool().status(), u"Put away 4 files just now"_s);
    platform.fakeClock().advance(0.1);
    EXPECT_EQ(tool().status(), u"Desktop is tidy"_s);
    EXPECT_EQ(action(), u"none"_s);
}

TEST_F(TabuloToolTest, OneFilePutAwayIsSingularAndUndoEndsTheOffer)
{
    write(loose("a.png"));
    tool().activate();
    tool().cleaner().clean();
    EXPECT_EQ(tool().status(), u"Put away 1 file just now"_s);
    // The action on offer is now Undo, so this puts the file back and the tool offers Clean again.
    tool().quickAction()->perform();
    EXPECT_TRUE(exists(loose("a.png")));
    EXPECT_EQ(tool().status(), u"1 loose file on Desktop"_s);
    EXPECT_EQ(action(), u"Clean"_s);
}

TEST_F(TabuloToolTest, AnUnreadableFolderAsksForAccess)
{
    // Removed before the tool starts, so its first look at the Desktop already fails.
    QDir(desktop()).removeRecursively();
    tool().activate();
    EXPECT_EQ(tool().status(), u"Needs access to Desktop"_s);
    ASSERT_TRUE(tool().attention());
    // The card says what Tabulo's own page says: nothing to grant, the folder is gone.
    EXPECT_EQ(tool().attention()->message, u"Tabulo can't see your Desktop folder. ~/Desktop doesn't exist."_s);
    EXPECT_EQ(tool().attention()->fixTitle, u"Open Tabulo"_s);
    // The card has a button title but no fix to run, and the tool still counts as running with a
    // tally for today.
    EXPECT_FALSE(tool().attention()->fix);
    EXPECT_TRUE(tool().needsAttention());
    EXPECT_EQ(action(), u"none"_s);
    EXPECT_TRUE(tool().today());
    EXPECT_TRUE(tool().isRunning());
}

TEST_F(TabuloToolTest, AnotherFolderIsNamedInTheStatus)
{
    // The folder has to exist, or the status would ask for access instead. The tool is never
    // activated here: setting the source is enough for a status.
    QDir().mkpath(home() + u"/Downloads"_s);
    tool().cleaner().setSource(home() + u"/Downloads"_s);
    EXPECT_EQ(tool().status(), u"Downloads is tidy"_s);
}

TEST_F(TabuloToolTest, StopEndsTheWatchAndStartBringsItBack)
{
    tool().deactivate(); // never started: nothing happens
    tool().activate();
    tool().deactivate();
    EXPECT_FALSE(tool().cleaner().isWatching());
    // Written while nothing watches. The next activate() must find it without a call to rescan().
    write(loose("a.png"));
    tool().activate();
    EXPECT_TRUE(tool().cleaner().isWatching());
    EXPECT_EQ(tool().status(), u"1 loose file on Desktop"_s);
}

} // namespace
