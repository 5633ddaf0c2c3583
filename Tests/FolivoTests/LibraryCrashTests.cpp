// A child indexing 300 decks is killed half-way through the decks, and once while it reads text in
// pictures; a library started afterwards finds a whole store and finishes the work.

#include "LibraryFixture.h"

#include <QProcess>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int pdfDecks = 200;
constexpr int pptxDecks = 100;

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
