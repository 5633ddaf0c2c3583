/*
 * Runs the search for stand-alone copies of the suite's apps, and their retirement, on a fake
 * platform with real files in its folders. Desktop entries come from the application folders and
 * processes from the workspace; refresh() joins both into entries(), and summary() puts them into
 * a sentence. Every test that retires has refreshed first. retire() sends TERM at once and leaves
 * KILL and the move to the Trash to the scheduler, which stands still until a test advances it by
 * forceAfterSeconds.
 */
#include "FakePlatform.h"
#include "OlderApps.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A Trash that refuses some paths, as one refuses entries of a folder the user cannot change.
class RefusingTrash final : public Trash
{
public:
    // Keeps a reference, so the wrapped trash has to outlive this one. Both then share one list of
    // items.
    explicit RefusingTrash(FakeTrash &trash) : m_trash(trash) {}
    // Full paths, matched exactly. A test may change the set between two attempts, to let the
    // second one through.
    QSet<QString> refused;
    std::optional<QString> moveToTrash(const QString &path) override
    {
        // A refusal is an empty result, and the wrapped trash is not asked, so the file stays
        // where it is.
        return refused.contains(path) ? std::nullopt : m_trash.moveToTrash(path);
    }
    bool forgetRestored(const QString &path) override { return m_trash.forgetRestored(path); }
    std::optional<Place> reserve(const QString &path, const Announce &announce) override
    {
        return m_trash.reserve(path, announce);
    }
    void release(const Place &place) override { m_trash.release(place); }
    bool holds(const QString &path) const override { return m_trash.holds(path); }

private:
    FakeTrash &m_trash;
};

class OlderAppsTest : public ::testing::Test
{
protected:
    OlderAppsTest()
    {
        user = platform.fakePaths().dataHome() + u"/applications"_s;
        system = platform.fakePaths().root() + u"/usr/share/applications"_s;
        home = platform.fakePaths().userFolder(Paths::UserFolder::Home);
        QDir().mkpath(user);
        QDir().mkpath(system);
        // The order matters: where both folders hold the same copy, the user's comes first and
        // wins.
        platform.fakeAppCatalog().folders = {user, system};
    }

    // A stand-alone copy's desktop entry, starting `exec`.
    QString install(const QString &folder, const QString &slug, const QString &exec = u"pristo"_s,
                    const QByteArray &type = "Application")
    {
        const QString path = folder + u"/org.quillo."_s + slug + u".desktop"_s;
        QFile file(path);
        // EXPECT and not ASSERT, here and in program(): a failed ASSERT returns without a value,
        // which does not compile in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The %U after the command makes the line more than a bare path, so finding the program to
        // trash means taking the command out of it.
        file.write("[Desktop Entry]\nType=" + type + "\nName=" + slug.toUtf8() + "\nExec=" + exec.toUtf8() + " %U\n");
        return path;
    }
    QString program(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        return path;
    }
    // Registers a process under the app's id; calling it again with the same slug adds a second
    // one. The shared pointer lets a test read the signals the process received after the code
    // under test has dealt with it.
    std::shared_ptr<FakeProcess> run(const QString &slug, qint64 pid, bool ignoresTerminate = false)
    {
        auto process = std::make_shared<FakeProcess>(pid, ignoresTerminate);
        platform.fakeWorkspace().processes[u"org.quillo."_s + slug].push_back(process);
        return process;
    }
    // Keeps the order of the entries, so comparing the list checks the order as well as the names.
    QStringList names(const OlderApps &older) const
    {
        QStringList out;
        for (const auto &found : older.entries())
            out << found.name;
        return out;
    }

    FakePlatform platform;
    QString user;
    QString system;
    QString home;
};

TEST_F(OlderAppsTest, NothingFoundSaysNothing)
{
    OlderApps older(platform);
    older.refresh();
    EXPECT_TRUE(older.entries().empty());
    EXPECT_EQ(older.summary(), QString());
    EXPECT_EQ(older.error(), QString());
    // The same result through the property system, the way QML reads it.
    EXPECT_TRUE(older.property("found").toList().isEmpty());
}

TEST_F(OlderAppsTest, FindsInstalledAndRunningCopiesInTheSuitesOrder)
{
    // Installed first and in the system folder, yet expected last below: neither the order of
    // installing nor the folder decides the order of the list.
    install(system, u"plauda"_s);
    const QString tabulo = install(user, u"tabulo"_s);
    run(u"ombrel"_s, 300);
    // Not a copy: a link, an entry without its group, a file of another name.
    install(user, u"labrio"_s, u"labrio"_s, "Link");
    QFile broken(user + u"/org.quillo.kadrix.desktop"_s);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("Type=Application\n");
    broken.close();
    // A copy of a valid entry, so its content would pass; only the file name keeps it out.
    QFile::copy(tabulo, user + u"/Folivo.desktop"_s);

    OlderApps older(platform);
    older.refresh();
    EXPECT_EQ(names(older), (QStringList{u"Tabulo"_s, u"Ombrel (now Veilo)"_s, u"Plauda (now Tappora)"_s}));
    EXPECT_EQ(older.entries()[0].installed, tabulo);
    EXPECT_FALSE(older.entries()[1].installed) << "running from elsewhere";
    EXPECT_EQ(older.entries()[1].running.size(), 1u);
    EXPECT_EQ(older.entries()[2].installed, system + u"/org.quillo.plauda.desktop"_s);
}

// The bus is asked without waiting: what is found shows once every answer is in, and only the
// newest search's answers count.
TEST_F(OlderAppsTest, ShowsWhatIsFoundOnceTheBusHasAnswered)
{
    install(user, u"tabulo"_s);
    run(u"ombrel"_s, 300);
    // The fake now holds its answers until answerRunning() is called, which makes the time between
    // question and answer visible.
    platform.fakeWorkspace().answersLater = true;
    OlderApps older(platform);
    int changes = 0;
    QObject::connect(&older, &OlderApps::changed, [&] { ++changes; });

    older.refresh();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(older.entries().empty()) << "nothing shown before the answers";
    // Every app of the suite is asked about, not only the installed one, since a copy can run
    // without a desktop entry.
    EXPECT_EQ(platform.fakeWorkspace().heldAnswers(), int(OlderApps::apps().size()));

    run(u"pristo"_s, 301);
    older.refresh(); // a newer search while the first still waits
    // Releases the held answers of both searches together. If the first search still counted, it
    // could announce a change of its own.
    platform.fakeWorkspace().answerRunning();
    EXPECT_EQ(changes, 1) << "the older search's answers are dropped";
    EXPECT_EQ(names(older), (QStringList{u"Tabulo"_s, u"Pristo"_s, u"Ombrel (now Veilo)"_s}));

    // Answers that come after the object is gone go nowhere.
    auto gone = std::make_unique<OlderApps>(platform);
    gone->refresh();
    // Destroyed while its answers are still held. The callbacks released next must notice that and
    // not reach into the object.
    gone.reset();
    platform.fakeWorkspace().answerRunning();
}

TEST_F(OlderAppsTest, ACopyThatOnlyRunsIsSaidToRunAndNothingIsTrashed)
{
    run(u"pristo"_s, 300); // started from a build folder: no desktop entry
    OlderApps older(platform);
    older.refresh();
    EXPECT_EQ(older.summary(), u"Pristo is still running on its own. Quillo includes it now, and running both does everything twice."_s);
    // There is no desktop entry to move, so retiring would only quit the process. Installing
    // Tabulo below turns this to true.
    EXPECT_FALSE(older.trashes());

    install(user, u"tabulo"_s);
    older.refresh();
    // One copy is installed and the other only runs, so the sentence has to name both states.
    EXPECT_EQ(older.summary(),
              u"Tabulo and Pristo are still installed or running on their own. Quillo includes them now, and running both does everything twice."_s);
    EXPECT_TRUE(older.trashes());
}

TEST_F(OlderAppsTest, TheFirstFolderHoldingACopyWins)
{
    const QString mine = install(user, u"pristo"_s);
    install(system, u"pristo"_s);
    OlderApps older(platform);
    older.refresh();
    ASSERT_EQ(older.entries().size(), 1u);
    // One copy in two folders gives a single entry, which points to the user's file.
    EXPECT_EQ(older.entries()[0].installed, mine);
}

struct SummaryCase
{
    // Becomes part of the test's name, where GoogleTest allows only letters, digits and
    // underscores.
    const char *name;
    QStringList slugs;
    QString expected;
};

// Uses WithParamInterface and not TestWithParam, because the fixture already derives from Test and
// a second Test base would be ambiguous.
class OlderAppsSummary : public OlderAppsTest, public ::testing::WithParamInterface<SummaryCase>
{
};

TEST_P(OlderAppsSummary, SaysItInOneSentence)
{
    // The case named two installs Labrio first while its sentence starts with Tabulo, so the order
    // of installing must not show.
    for (const QString &slug : GetParam().slugs)
        install(user, slug);
    OlderApps older(platform);
    older.refresh();
    EXPECT_EQ(older.summary(), GetParam().expected);
}

// Two copies are both named. With four, the first is named and the rest are counted: 4 - 1 = 3
// more.
INSTANTIATE_TEST_SUITE_P(
    Copies, OlderAppsSummary,
    ::testing::Values(
        SummaryCase{"one", {u"tabulo"_s},
                    u"Tabulo is still installed on its own. Quillo includes it now, and running both does everything twice."_s},
        SummaryCase{"one_renamed", {u"plauda"_s},
                    u"Plauda (now Tappora) is still installed on its own. Quillo includes it now, and running both does everything twice."_s},
        SummaryCase{"two", {u"labrio"_s, u"tabulo"_s},
                    u"Tabulo and Labrio are still installed on their own. Quillo includes them now, and running both does everything twice."_s},
        SummaryCase{"four", {u"tabulo"_s, u"labrio"_s, u"kadrix"_s, u"folivo"_s},
                    u"Tabulo and 3 more are still installed on their own. Quillo includes them now, and running both does everything twice."_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OlderAppsTest, RetiringAsksToQuitForcesAfterAMomentAndTrashes)
{
    // The entry names a program inside the home folder, which makes that program part of the copy.
    // Pristo's entry below names one outside it, so there only the entry may go.
    const QString entry = install(user, u"tabulo"_s, home + u"/.local/bin/tabulo"_s);
    const QString executable = program(home + u"/.local/bin/tabulo"_s);
    const QString systemProgram = program(platform.fakePaths().root() + u"/usr/bin/pristo"_s);
    const QString systemEntry = install(user, u"pristo"_s, systemProgram);
    const auto polite = run(u"tabulo"_s, 101);
    // The last argument makes this process ignore TERM, so it is still there when the delay ends.
    const auto stubborn = run(u"tabulo"_s, 102, true);

    OlderApps older(platform);
    older.refresh();
    // Only the polite request happens during this call; the checks that follow run before the
    // scheduler has moved.
    older.retire();
    EXPECT_EQ(polite->received, QStringList{u"TERM"_s});
    EXPECT_EQ(stubborn->received, QStringList{u"TERM"_s});
    EXPECT_TRUE(QFile::exists(entry)) << "nothing is moved before the processes had their moment";

    platform.fakeScheduler().advance(OlderApps::forceAfterSeconds);
    EXPECT_EQ(polite->received, QStringList{u"TERM"_s}) << "a process that quit is left alone";
    EXPECT_EQ(stubborn->received, (QStringList{u"TERM"_s, u"KILL"_s}));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(QFile::exists(executable)) << "the program in the home folder goes too";
    EXPECT_FALSE(QFile::exists(systemEntry));
    EXPECT_TRUE(QFile::exists(systemProgram)) << "a program outside the home folder is never touched";
    // Tabulo's entry, Tabulo's program and Pristo's entry make three.
    EXPECT_EQ(platform.fakeTrash().items().size(), 3);
    // The test does not refresh again: the list has to be brought up to date by the retirement
    // itself.
    EXPECT_TRUE(older.entries().empty());
    EXPECT_EQ(older.error(), QString());
}

TEST_F(OlderAppsTest, ACopyRunningFromElsewhereIsOnlyQuit)
{
    const auto process = run(u"sordiva"_s, 7);
    OlderApps older(platform);
    older.refresh();
    ASSERT_EQ(older.entries().size(), 1u);
    older.retire();
    platform.fakeScheduler().advance(OlderApps::forceAfterSeconds);
    // It quit on the first request, so no KILL may follow after the delay.
    EXPECT_EQ(process->received, QStringList{u"TERM"_s});
    EXPECT_TRUE(platform.fakeTrash().items().isEmpty());
    EXPECT_TRUE(older.entries().empty());
}

TEST_F(OlderAppsTest, WhatTheTrashRefusesIsShownInTheFileManager)
{
    RefusingTrash trash(platform.fakeTrash());
    const QString tabulo = install(system, u"tabulo"_s);
    install(user, u"labrio"_s);
    trash.refused = {tabulo};
    // The longer constructor takes each part by itself, so the refusing trash can replace the
    // platform's own while the rest stays the same. It is declared before this object and so
    // outlives it.
    OlderApps older(platform.fakeAppCatalog().folders, home, platform.workspace(), trash, platform.scheduler());
    older.refresh();
    older.retire();
    platform.fakeScheduler().advance(OlderApps::forceAfterSeconds);

    // Labrio was moved without trouble and must not appear: the sentence names only what was
    // refused.
    EXPECT_EQ(older.error(), u"The system didn't let Quillo move Tabulo. They're selected in the file manager: drag them to the Trash."_s);
    // One request holding one path, hence a list within a list.
    EXPECT_EQ(platform.fakeWorkspace().revealed, QList<QStringList>{{tabulo}});
    EXPECT_EQ(names(older), QStringList{u"Tabulo"_s}) << "the next search still finds it";

    // Retiring again starts with a clean slate; a refresh that finds nothing clears the sentence.
    trash.refused.clear();
    older.retire();
    // Checked before the scheduler moves: the old error goes when the new attempt starts, not when
    // it succeeds.
    EXPECT_EQ(older.error(), QString());
    platform.fakeScheduler().advance(OlderApps::forceAfterSeconds);
    EXPECT_TRUE(older.entries().empty());
}

TEST_F(OlderAppsTest, SeveralRefusedAreCountedAndWithoutAFileManagerTheirFolderIsNamed)
{
    RefusingTrash trash(platform.fakeTrash());
    // All three lie in the same folder, so the message can name a single place.
    for (const QString &slug : {u"tabulo"_s, u"labrio"_s, u"kadrix"_s})
        trash.refused << install(system, slug);
    platform.fakeWorkspace().fileManager = false;
    OlderApps older(platform.fakeAppCatalog().folders, home, platform.workspace(), trash, platform.scheduler());
    older.refresh();
    older.retire();
    platform.fakeScheduler().advance(OlderApps::forceAfterSeconds);
    // With three refused, the sentence gives their number instead of their names, and the folder
    // replaces the hint about the selection.
    EXPECT_EQ(older.error(), u"The system didn't let Quillo move 3 apps. They're in "_s + system + u": drag them to the Trash."_s);
}

TEST_F(OlderAppsTest, AnOwnerGoneMeanwhileStillEndsTheCopies)
{
    const QString entry = install(user, u"folivo"_s);
    const auto stubborn = run(u"folivo"_s, 55, true);
    auto older = std::make_unique<OlderApps>(platform);
    older->refresh();
    older->retire();
    // The owner goes between TERM and the forced step. The scheduled work has to hold what it
    // needs by itself, or the stubborn process would keep running and its entry would stay.
    older.reset();
    // The platform still exists and supplies the scheduler and the Trash that the remaining steps
    // use.
    platform.fakeScheduler().advance(OlderApps::forceAfterSeconds);
    EXPECT_EQ(stubborn->received, (QStringList{u"TERM"_s, u"KILL"_s}));
    EXPECT_FALSE(QFile::exists(entry));
}

} // namespace
