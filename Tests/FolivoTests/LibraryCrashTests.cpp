// A child indexing 300 decks is killed half-way through the decks, and once while it reads text in
// pictures; a library started afterwards finds a whole store and finishes the work.

#include "LibraryFixture.h"
#include "OfficeBridge.h"

#include <QElapsedTimer>
#include <QUrl>
#include <QStandardPaths>

#include <QProcess>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int pdfDecks = 200;
constexpr int pptxDecks = 100;

// LibreOffice processes whose profile lies in `work`.
int officesIn(const QString &work)
{
    const QByteArray profiles = (u"-env:UserInstallation="_s + QUrl::fromLocalFile(work).toString() + u'/').toUtf8();
    int count = 0;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(u"/proc/"_s + entry + u"/cmdline"_s);
        if (entry.toInt() > 0 && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(profiles))
            ++count;
    }
    return count;
}

// Records on disk; a deck folder killed before its record was written has none.
int storedRecords(const QString &support)
{
    int count = 0;
    for (const QString &name : QDir(support + u"/Decks"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        count += QFileInfo::exists(support + u"/Decks/"_s + name + u"/deck.json"_s);
    return count;
}

class LibraryCrashTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        for (int i = 0; i < pdfDecks; ++i)
            writePdfDeck(u"talk%1.pdf"_s.arg(i), 3, u"Talk %1 slide"_s.arg(i));
        for (int i = 0; i < pptxDecks; ++i)
            writePptx(u"plan%1.pptx"_s.arg(i), {u"Plan %1"_s.arg(i), u"Budget %1"_s.arg(i)});
    }

    // Starts the child and kills it once `ready` holds.
    void killChild(const QStringList &args, const std::function<bool()> &ready)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral(FOLIVO_LIBRARY_CHILD), QStringList{support, decks} + args);
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return ready() || child.state() == QProcess::NotRunning; }, 240'000));
        ASSERT_EQ(child.state(), QProcess::Running) << "the child finished before it could be killed";
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished());
    }

    // A library started after the kill: every record on disk loads, only decks without one are
    // read, nothing is left in "Work" and every slide is in the index once.
    void expectRecovery()
    {
        const int onDisk = storedRecords(support);
        make();
        ASSERT_EQ(int(library->decks().size()), onDisk);
        QHash<QString, QDateTime> indexed;
        for (const DeckRecord &deck : library->decks())
            indexed.insert(deck.id, deck.indexed);
        platform.fakeClock().advance(3600);
        runPass();
        EXPECT_EQ(library->storesMade(), pdfDecks + pptxDecks - onDisk);
        ASSERT_EQ(int(library->decks().size()), pdfDecks + pptxDecks);
        for (auto it = indexed.cbegin(); it != indexed.cend(); ++it)
            EXPECT_EQ(library->decks()[it.key()].indexed, it.value());
        EXPECT_EQ(library->index()->rowCount(), pdfDecks * 3 + pptxDecks * 2);
        EXPECT_TRUE(waitFor([&] {
            return QDir(support + u"/Work"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty();
        }));
    }
};

} // namespace

TEST_F(LibraryCrashTest, KilledHalfWayThroughTheDecks)
{
    killChild({}, [&] { return storedRecords(support) >= (pdfDecks + pptxDecks) / 2; });
    expectRecovery();
}

TEST_F(LibraryCrashTest, KilledWhileReadingPictures)
{
    killChild({u"pictures"_s}, [&] { return QFile::exists(support + u"/reading-pictures"_s); });
    expectRecovery();
}

// Killed while LibreOffice converts one of its decks: the conversion ends with it, and the next
// start leaves no "Work" entry (a copy of a user's deck, a profile) behind within 5 s.
TEST_F(LibraryCrashTest, KilledWhileConvertingLeavesNoOfficeAndNoWork)
{
    if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString work = support + u"/Work"_s;
    killChild({u"office"_s}, [&] { return officesIn(work) > 0; });
    EXPECT_TRUE(waitFor([&] { return officesIn(work) == 0; }, 5000)) << "the conversion outlived the tool";
    EXPECT_FALSE(QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()) << "nothing to clear";

    // The new start clears what the killed run left at once, while its own pass goes on.
    const QStringList left = QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    QElapsedTimer clock;
    clock.start();
    make();
    library->scheduleRefresh(0.3);
    platform.fakeScheduler().advance(0.3);
    EXPECT_TRUE(waitFor([&] {
        return officesIn(work) == 0 && std::none_of(left.cbegin(), left.cend(), [&](const QString &name) {
                   return QFileInfo::exists(work + u'/' + name);
               });
    }, 5000));
    std::printf("The killed run's %lld Work entries were gone %lld ms after the new start\n",
                static_cast<long long>(left.size()), static_cast<long long>(clock.elapsed()));
    ASSERT_TRUE(waitFor([&] { return !library->running(); }));
    EXPECT_TRUE(waitFor([&] { return QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(); }));
}

// An office of ours that outlived a killed run (started without setpriv) is ended at the next
// start; nothing else is touched.
TEST_F(LibraryCrashTest, LeftoverOfficesAreKilledAtTheNextStart)
{
    const QString work = support + u"/Work"_s;
    QProcess ours;
    QProcess theirs;
    // What /proc shows of an office: its arguments, the profile among them. The shells wait on
    // their input, with no child of their own.
    ours.start(u"sh"_s, {u"-c"_s, u"read line"_s, u"-env:UserInstallation="_s + QUrl::fromLocalFile(work + u"/A1/profile"_s).toString()});
    theirs.start(u"sh"_s, {u"-c"_s, u"read line"_s, u"-env:UserInstallation="_s + QUrl::fromLocalFile(support + u"/Elsewhere/profile"_s).toString()});
    ASSERT_TRUE(ours.waitForStarted() && theirs.waitForStarted());
    QDir().mkpath(work + u"/A1/profile"_s);
    make();
    runPass();
    EXPECT_TRUE(waitFor([&] { return ours.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(theirs.state(), QProcess::Running);
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(work + u"/A1"_s); }, 5000));
    theirs.kill();
    theirs.waitForFinished();
}
