#include "KeynoteBridge.h"
#include "ODPReader.h"
#include "OfficeBridge.h"
#include "PDFDeckReader.h"
#include "PPTXReader.h"
#include "PdfDocument.h"
#include "QtPrinters.h"
#include "TestDecks.h"
#include "ZipReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {

class DeckFixtures : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_decks = TestDecks::ensure(); }
    void SetUp() override
    {
        if (!s_decks.ok())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    static TestDecks::Paths s_decks;
};
TestDecks::Paths DeckFixtures::s_decks;

// Processes whose command line names `text`.
QList<int> processesNaming(const QString &text)
{
    QList<int> pids;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile cmdline(u"/proc/"_s + entry + u"/cmdline"_s);
        if (cmdline.open(QIODevice::ReadOnly) && QString::fromUtf8(cmdline.readAll()).contains(text))
            pids.append(pid);
    }
    return pids;
}

bool waitUntil(const std::function<bool()> &condition, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The fixture's slides as any reader of its decks gives them back.
void expectFixtureSlides(const std::vector<SlideRecord> &slides)
{
    ASSERT_EQ(slides.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(slides[size_t(i)].title, QString::fromLatin1(TestDecks::titles[i])) << i;
    EXPECT_EQ(slides[0].body, u"Revenue grew 12%\nCosts fell"_s);
    EXPECT_EQ(slides[0].notes, u"Thank the finance team"_s);
    EXPECT_FALSE(slides[0].skipped);
    EXPECT_TRUE(slides[1].skipped);
    EXPECT_EQ(slides[1].notes, u"Skip unless asked"_s);
    EXPECT_TRUE(slides[2].body.contains(u"North"_s));
    EXPECT_TRUE(slides[2].body.contains(u"South"_s));
    EXPECT_TRUE(slides[3].body.contains(u"Left box"_s));
    EXPECT_TRUE(slides[3].body.contains(u"Right box"_s));
}

} // namespace

TEST_F(DeckFixtures, PowerPointDeckGivesTitlesBodiesNotesAndHiddenMarks)
{
    const ZipReader::Opened zip = ZipReader::open(s_decks.pptx);
    ASSERT_TRUE(zip.reader);
    const std::optional<PPTXReader::Result> deck = PPTXReader::read(*zip.reader);
    ASSERT_TRUE(deck);
    expectFixtureSlides(deck->slides);
    EXPECT_TRUE(deck->slides[3].body.contains(u"Slide "_s)); // a slide-number field in a text box counts
}

// LibreOffice's own decks, flat as this file writes it and packaged by LibreOffice from the
// PowerPoint deck, read as the PowerPoint deck is.
TEST_F(DeckFixtures, LibreOfficeDecksGiveTitlesBodiesNotesAndHiddenMarks)
{
    for (const QString &path : {s_decks.fodp, s_decks.odp}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(deckKindForPath(path), DeckKind::impress);
        const std::optional<ODPReader::Result> deck = ODPReader::read(path);
        ASSERT_TRUE(deck);
        expectFixtureSlides(deck->slides);
        EXPECT_FALSE(deck->truncated);
    }
}

// Its pictures come through LibreOffice, its notes and hidden marks from the reader.
TEST_F(DeckFixtures, LibreOfficeDeckRendersThroughTheOfficeBridge)
{
    QTemporaryDir dir;
    PosixProcesses processes;
    const std::shared_ptr<OfficeBridge> bridge = OfficeBridge::make(processes, dir.filePath(u"Work"_s));
    const QString pdf = dir.filePath(u"deck.pdf"_s);
    const auto result = bridge->render(s_decks.odp, pdf, 240);
    ASSERT_TRUE(std::holds_alternative<KeynoteBridge::Rendered>(result))
        << std::get<KeynoteBridge::Failure>(result).message.toStdString();
    const KeynoteBridge::Rendered rendered = std::get<KeynoteBridge::Rendered>(result);
    EXPECT_EQ(rendered.skipped, (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(rendered.notes.value(0), u"Thank the finance team"_s);
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(pdf);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 5);
}

TEST_F(DeckFixtures, PdfDeckGivesTitlesAndEverySlide)
{
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(s_decks.pdf);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 5);
    EXPECT_TRUE(PDFDeckReader::looksLikeDeck(*document));
    QTemporaryDir thumbs;
    const std::vector<SlideRecord> slides = PDFDeckReader::read(*document, {}, {}, thumbs.path());
    ASSERT_EQ(slides.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(slides[size_t(i)].title, QString::fromLatin1(TestDecks::titles[i])) << i;
    // Each bullet line starts with the bullet's own glyph, which is page text too.
    const QStringList lines = slides[0].body.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(u"Revenue grew 12%"_s));
    EXPECT_TRUE(lines[1].endsWith(u"Costs fell"_s));
    EXPECT_TRUE(QFile::exists(thumbs.filePath(u"5.jpg"_s)));
}

TEST_F(DeckFixtures, RenderMakesAPagePerSlideAndLeavesWorkEmpty)
{
    QTemporaryDir dir;
    PosixProcesses processes;
    KeynoteBridge bridge(processes, dir.filePath(u"Work"_s));
    const QString pdf = dir.filePath(u"deck.pdf"_s);
    const auto result = bridge.render(s_decks.pptx, pdf, 240);
    ASSERT_TRUE(std::holds_alternative<KeynoteBridge::Rendered>(result))
        << std::get<KeynoteBridge::Failure>(result).message.toStdString();
    const KeynoteBridge::Rendered rendered = std::get<KeynoteBridge::Rendered>(result);
    EXPECT_EQ(rendered.skipped, (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(rendered.notes.value(0), u"Thank the finance team"_s);
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(pdf);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 5);
    EXPECT_TRUE(QDir(dir.filePath(u"Work"_s)).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_FALSE(bridge.running());
}

TEST_F(DeckFixtures, TimedOutRenderLeavesNoProcessOfOursAndTheUsersRunsOn)
{
    QTemporaryDir dir;
    // The user's own LibreOffice, with its own profile.
    QTemporaryDir userProfile;
    QProcess users;
    users.start(u"soffice"_s, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(userProfile.path()).toString(), u"--headless"_s,
                              u"--norestore"_s, u"--accept=pipe,name=folivo-test-user;urp;"_s});
    ASSERT_TRUE(users.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return !processesNaming(userProfile.path()).isEmpty(); }));

    PosixProcesses processes;
    const QString work = dir.filePath(u"Work"_s);
    KeynoteBridge bridge(processes, work);
    const auto result = bridge.render(s_decks.pptx, dir.filePath(u"deck.pdf"_s), 0.3);
    ASSERT_TRUE(std::holds_alternative<KeynoteBridge::Failure>(result));
    EXPECT_EQ(std::get<KeynoteBridge::Failure>(result).kind, KeynoteBridge::Failure::Kind::timedOut);
    EXPECT_FALSE(bridge.ownsKeynote) << "the conversion it started is gone";
    EXPECT_FALSE(QFile::exists(dir.filePath(u"deck.pdf"_s)));
    EXPECT_TRUE(waitUntil([&] { return processesNaming(work).isEmpty(); }));
    EXPECT_TRUE(QDir(work).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_FALSE(processesNaming(userProfile.path()).isEmpty());
    EXPECT_EQ(users.state(), QProcess::Running);
    for (const int pid : processesNaming(userProfile.path()))
        ::kill(pid, SIGKILL);
    users.waitForFinished();
}

TEST(KeynoteBridge, RenderWithoutLibreOfficeMakesNothing)
{
    QTemporaryDir dir;
    PosixProcesses processes;
    KeynoteBridge bridge(processes, dir.filePath(u"Work"_s));
    bridge.installed = [] { return false; };
    const auto result = bridge.render(dir.filePath(u"deck.pptx"_s), dir.filePath(u"deck.pdf"_s), 10);
    EXPECT_EQ(std::get<KeynoteBridge::Failure>(result).kind, KeynoteBridge::Failure::Kind::notInstalled);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"Work"_s)));
}

TEST(KeynoteBridge, MissingDeckCannotBeRead)
{
    QTemporaryDir dir;
    PosixProcesses processes;
    KeynoteBridge bridge(processes, dir.filePath(u"Work"_s));
    bridge.installed = [] { return true; };
    const auto result = bridge.render(dir.filePath(u"gone.pptx"_s), dir.filePath(u"deck.pdf"_s), 10);
    EXPECT_EQ(std::get<KeynoteBridge::Failure>(result), KeynoteBridge::Failure::failed(u"Couldn't read the file"_s));
    EXPECT_TRUE(QDir(dir.filePath(u"Work"_s)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// The user's running Impress cannot be reached: a deck opens in the desktop's app for it, no deck
// is ever named as the front one and adding a slide runs nothing.
TEST(KeynoteBridge, OtherOperations)
{
    QTemporaryDir dir;
    PosixProcesses processes;
    KeynoteBridge bridge(processes, dir.path());
    bridge.installed = [] { return true; };
    QStringList opened;
    bool opens = true;
    bridge.openFile = [&](const QString &path) {
        opened << path;
        return opens;
    };
    bridge.ownsKeynote = true;
    EXPECT_EQ(bridge.open(u"/d/deck.pptx"_s, 3), std::nullopt);
    EXPECT_EQ(opened, QStringList{u"/d/deck.pptx"_s});
    EXPECT_FALSE(bridge.ownsKeynote);
    opens = false;
    EXPECT_EQ(bridge.open(u"/d/deck.pptx"_s, 1), KeynoteBridge::Failure::failed(u"LibreOffice returned an error"_s));
    EXPECT_EQ(std::get<KeynoteBridge::Failure>(bridge.insert(u"/d/deck.pptx"_s, 1)), KeynoteBridge::Failure::failed(u"NO_DECK"_s));
    EXPECT_EQ(opened.size(), 2) << "adding a slide opens nothing";
    EXPECT_EQ(bridge.frontDeckName(), std::nullopt);
    bridge.ownsKeynote = true;
    bridge.finishedBatch();
    EXPECT_FALSE(bridge.ownsKeynote);
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

struct ClassifyCase
{
    const char *name;
    ScriptResult result;
    std::optional<KeynoteBridge::Failure> failure;
};
class ClassifyTable : public ::testing::TestWithParam<ClassifyCase>
{
};
TEST_P(ClassifyTable, SortsFailures)
{
    EXPECT_EQ(KeynoteBridge::classify(GetParam().result), GetParam().failure);
}
using Kind = KeynoteBridge::Failure::Kind;
INSTANTIATE_TEST_SUITE_P(Cases, ClassifyTable,
    ::testing::Values(ClassifyCase{"success_whatever_the_error", {0, {}, u"Warning: failed to launch javaldx"_s, false}, std::nullopt},
                      ClassifyCase{"timed_out_with_status_0", {0, {}, {}, true}, KeynoteBridge::Failure{Kind::timedOut, {}}},
                      ClassifyCase{"timed_out_beats_the_error", {9, {}, u"Error: source file could not be loaded"_s, true}, KeynoteBridge::Failure{Kind::timedOut, {}}},
                      ClassifyCase{"error_text", {1, {}, u"Error: source file could not be loaded"_s, false}, KeynoteBridge::Failure::failed(u"Error: source file could not be loaded"_s)},
                      ClassifyCase{"empty_error", {1, {}, {}, false}, KeynoteBridge::Failure::failed(u"LibreOffice returned an error"_s)}),
    [](const auto &info) { return std::string(info.param.name); });
