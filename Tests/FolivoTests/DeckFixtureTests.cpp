/*
 * Checks the deck readers and the LibreOffice bridges in two ways: against real decks made once
 * for the suite, and against replaced hooks and a scripted process runner that need no
 * LibreOffice. The tests on real decks take their paths from one shared fixture and hand most
 * results to two common checks, one for slide records and one for a rendered PDF. The bridge tests
 * look beyond the returned outcome at what a run leaves behind: files in the work folder,
 * processes in /proc and the ownership flag. A table at the end fixes how a finished run is sorted
 * into success, timeout or error.
 */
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

// The decks are static because SetUpTestSuite runs before a test object exists, and because making
// them once spares each test the conversion. Tests treat the paths as read-only, since those that
// run later use the same files.
class DeckFixtures : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_decks = TestDecks::ensure(); }
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so the tests can use the deck
        // paths without checking them again.
        if (!s_decks.ok())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    static TestDecks::Paths s_decks;
};
TestDecks::Paths DeckFixtures::s_decks;

// Processes whose command line names `text`.
QList<int> processesNaming(const QString &text)
{
    // Reads /proc directly, so it sees processes of any parentage, including ones that a started
    // launcher went on to start itself.
    QList<int> pids;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        // /proc also holds folders such as "self" and "sys"; the conversion flag sorts those out,
        // which the returned 0 alone would not say clearly.
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile cmdline(u"/proc/"_s + entry + u"/cmdline"_s);
        // A process can end between the listing and this open; the open then fails and the process
        // is passed over. Arguments in cmdline are separated by NUL bytes, so `text` has to lie
        // within a single argument to match.
        if (cmdline.open(QIODevice::ReadOnly) && QString::fromUtf8(cmdline.readAll()).contains(text))
            pids.append(pid);
    }
    return pids;
}

// Polls until `condition` holds. The condition is tried before the clock is read, so one that
// already holds returns at once, even with `ms` at 0. The limit is checked between tries only:
// with the default 20000 ms and 50 ms sleeps there are at most about 400 tries, and a slow
// condition can carry the wait past the limit.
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
    // Guards the indexing below. In a helper an ASSERT returns from the helper alone, so the
    // calling test goes on after a failure here.
    ASSERT_EQ(slides.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(slides[size_t(i)].title, QString::fromLatin1(TestDecks::titles[i])) << i;
    EXPECT_EQ(slides[0].body, u"Revenue grew 12%\nCosts fell"_s);
    EXPECT_EQ(slides[0].notes, u"Thank the finance team"_s);
    EXPECT_FALSE(slides[0].skipped);
    EXPECT_TRUE(slides[1].skipped);
    EXPECT_EQ(slides[1].notes, u"Skip unless asked"_s);
    // Table cells and text boxes are looked for by content, which leaves their order and the
    // separators between them open to each reader.
    EXPECT_TRUE(slides[2].body.contains(u"North"_s));
    EXPECT_TRUE(slides[2].body.contains(u"South"_s));
    EXPECT_TRUE(slides[3].body.contains(u"Left box"_s));
    EXPECT_TRUE(slides[3].body.contains(u"Right box"_s));
}

// The fixture's deck as LibreOffice renders it: a page per slide, notes and hidden marks.
void expectFixtureRendered(const std::variant<KeynoteBridge::Rendered, KeynoteBridge::Failure> &result,
                           const QString &pdf)
{
    // The failure message is streamed only when the assertion fails, so std::get<Failure> is not
    // reached while the result holds a Rendered, where it would throw.
    ASSERT_TRUE(std::holds_alternative<KeynoteBridge::Rendered>(result))
        << std::get<KeynoteBridge::Failure>(result).message.toStdString();
    const KeynoteBridge::Rendered rendered = std::get<KeynoteBridge::Rendered>(result);
    // One mark per slide in deck order: the second slide is the hidden one.
    EXPECT_EQ(rendered.skipped, (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(rendered.notes.value(0), u"Thank the finance team"_s);
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(pdf);
    ASSERT_TRUE(document);
    // Five pages for five slides means that the hidden slide has its page too, so page numbers and
    // slide numbers stay in step.
    EXPECT_EQ(document->pageCount(), 5);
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
        // The same checks run for both files; the trace puts the path into a failure's output,
        // which otherwise would not tell which deck broke.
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
    // The work folder is a path inside the temporary one that the test itself does not create.
    const std::shared_ptr<OfficeBridge> bridge = OfficeBridge::make(processes, dir.filePath(u"Work"_s));
    const QString pdf = dir.filePath(u"deck.pdf"_s);
    const auto result = bridge->render(s_decks.odp, pdf, 240);
    expectFixtureRendered(result, pdf);
}

// Several decks in one go through one profile: each gets its own PDF, a damaged one fails alone,
// and a deck converted afterwards uses the profile the first run made.
TEST_F(DeckFixtures, OfficeBridgeConvertsSeveralDecksWithOneProfile)
{
    QTemporaryDir dir;
    PosixProcesses processes;
    const QString work = dir.filePath(u"Work"_s);
    const std::shared_ptr<OfficeBridge> bridge = OfficeBridge::make(processes, work);
    const QString damaged = dir.filePath(u"damaged.pptx"_s);
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes open with the signature of a ZIP entry, as a real .pptx does, but no archive
    // follows. The space after \x04 also ends the hex escape, which would otherwise take in any
    // hex digits next to it.
    file.write("PK\x03\x04 not a deck");
    file.close();
    // The damaged deck sits between two good ones, so the test shows both that the deck before it
    // keeps its result and that the one after it is still converted.
    const std::vector<KeynoteBridge::Job> jobs{{s_decks.pptx, dir.filePath(u"1.pdf"_s), 240},
                                               {damaged, dir.filePath(u"2.pdf"_s), 240},
                                               {s_decks.odp, dir.filePath(u"3.pdf"_s), 240}};
    const auto outcomes = bridge->renderMany(jobs);
    // Outcomes come back in the order of the jobs, one for each, so an index into `outcomes` is
    // also the index of its job.
    ASSERT_EQ(outcomes.size(), 3u);
    for (const size_t i : {0u, 2u}) {
        ASSERT_TRUE(std::holds_alternative<KeynoteBridge::Rendered>(outcomes[i])) << i;
        EXPECT_EQ(std::get<KeynoteBridge::Rendered>(outcomes[i]).notes.value(0), u"Thank the finance team"_s) << i;
        const std::unique_ptr<PdfDocument> document = PdfDocument::open(jobs[i].pdf);
        ASSERT_TRUE(document) << i;
        EXPECT_EQ(document->pageCount(), 5) << i;
    }
    EXPECT_TRUE(std::holds_alternative<KeynoteBridge::Failure>(outcomes[1]));
    EXPECT_FALSE(QFile::exists(jobs[1].pdf));
    // Only the profile stays, for the next conversion.
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"profile"_s});
    // Runs on the same bridge after a batch with a failure in it, so a leftover from that failure
    // would show here.
    const auto again = bridge->render(s_decks.pptx, dir.filePath(u"4.pdf"_s), 240);
    EXPECT_TRUE(std::holds_alternative<KeynoteBridge::Rendered>(again));
    EXPECT_FALSE(bridge->running());
}

TEST_F(DeckFixtures, PdfDeckGivesTitlesAndEverySlide)
{
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(s_decks.pdf);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 5);
    // The guess whether a PDF is a deck at all is separate from reading it: read() below is called
    // whatever this says.
    EXPECT_TRUE(PDFDeckReader::looksLikeDeck(*document));
    QTemporaryDir thumbs;
    const std::vector<SlideRecord> slides = PDFDeckReader::read(*document, {}, {}, thumbs.path());
    ASSERT_EQ(slides.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(slides[size_t(i)].title, QString::fromLatin1(TestDecks::titles[i])) << i;
    // Each bullet line starts with the bullet's own glyph, which is page text too.
    const QStringList lines = slides[0].body.split(u'\n');
    // The two lines are indexed next, so a body that splits differently has to stop the test here.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(u"Revenue grew 12%"_s));
    EXPECT_TRUE(lines[1].endsWith(u"Costs fell"_s));
    // Pictures are named by slide number, counted from 1, so 5.jpg is that of the last slide.
    EXPECT_TRUE(QFile::exists(thumbs.filePath(u"5.jpg"_s)));
}

TEST_F(DeckFixtures, RenderMakesAPagePerSlideAndLeavesWorkEmpty)
{
    QTemporaryDir dir;
    PosixProcesses processes;
    KeynoteBridge bridge(processes, dir.filePath(u"Work"_s));
    const QString pdf = dir.filePath(u"deck.pdf"_s);
    const auto result = bridge.render(s_decks.pptx, pdf, 240);
    expectFixtureRendered(result, pdf);
    // AllEntries leaves out hidden files, so Hidden is added to catch leftover dot files as well.
    EXPECT_TRUE(QDir(dir.filePath(u"Work"_s)).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_FALSE(bridge.running());
}

// Two LibreOffice instances run side by side, told apart by the folder named in their command
// lines: the user's by its profile path, the bridge's by its work folder. The timeout has to end
// the second and leave the first alone.
TEST_F(DeckFixtures, TimedOutRenderLeavesNoProcessOfOursAndTheUsersRunsOn)
{
    QTemporaryDir dir;
    // The user's own LibreOffice, with its own profile.
    QTemporaryDir userProfile;
    QProcess users;
    users.start(u"soffice"_s, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(userProfile.path()).toString(), u"--headless"_s,
                              u"--norestore"_s, u"--accept=pipe,name=folivo-test-user;urp;"_s});
    ASSERT_TRUE(users.waitForStarted());
    // waitForStarted tells only that the launch succeeded. Waiting for the profile path to appear
    // in /proc makes sure that there is a process to find again after the timeout.
    ASSERT_TRUE(waitUntil([&] { return !processesNaming(userProfile.path()).isEmpty(); }));

    PosixProcesses processes;
    const QString work = dir.filePath(u"Work"_s);
    KeynoteBridge bridge(processes, work);
    // A limit of 0.3 is far too short for a conversion, so the run is cut off while LibreOffice is
    // still at work.
    const auto result = bridge.render(s_decks.pptx, dir.filePath(u"deck.pdf"_s), 0.3);
    ASSERT_TRUE(std::holds_alternative<KeynoteBridge::Failure>(result));
    EXPECT_EQ(std::get<KeynoteBridge::Failure>(result).kind, KeynoteBridge::Failure::Kind::timedOut);
    EXPECT_FALSE(bridge.ownsKeynote) << "the conversion it started is gone";
    EXPECT_FALSE(QFile::exists(dir.filePath(u"deck.pdf"_s)));
    // An ended process can stay listed in /proc for a moment, so its absence is waited for and not
    // asked for once.
    EXPECT_TRUE(waitUntil([&] { return processesNaming(work).isEmpty(); }));
    EXPECT_TRUE(QDir(work).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_FALSE(processesNaming(userProfile.path()).isEmpty());
    EXPECT_EQ(users.state(), QProcess::Running);
    // Killing `users` alone would end just the process QProcess started; others of that instance
    // carry the same profile path and are found by it.
    for (const int pid : processesNaming(userProfile.path()))
        ::kill(pid, SIGKILL);
    // Collects the ended child, so that `users` is not destroyed while it still counts as running.
    users.waitForFinished();
}

// The deck named here was never written, yet the result is notInstalled: the check for LibreOffice
// comes before the one for the deck, and before the work folder is made.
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
    // Replacing the check makes the test reach the missing deck on a machine without LibreOffice
    // too.
    bridge.installed = [] { return true; };
    const auto result = bridge.render(dir.filePath(u"gone.pptx"_s), dir.filePath(u"deck.pdf"_s), 10);
    // Compares the whole failure, its message included, not the kind alone.
    EXPECT_EQ(std::get<KeynoteBridge::Failure>(result), KeynoteBridge::Failure::failed(u"Couldn't read the file"_s));
    EXPECT_TRUE(QDir(dir.filePath(u"Work"_s)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// An office that converts the files it is given in order, writing a PDF for each until it
// reaches one named in `hangsOn`: there it leaves half a PDF and runs out of time.
class ScriptedOffice final : public Processes
{
public:
    // Matched against the contents of a deck and not its name, because the bridge hands over files
    // under names of its own.
    QStringList hangsOn;
    std::vector<QStringList> runs; // the decks each run was given, by their file names

    ScriptResult run(const QString &, const QStringList &args, const QByteArray &, double) override
    {
        // The argument after --outdir is the output folder and all arguments after that are decks.
        // With --outdir at index 3, the folder is at 4 and the decks start at 5.
        const qsizetype outdir = args.indexOf(u"--outdir"_s);
        QStringList files = args.mid(outdir + 2);
        // The run is recorded before any deck is handled, and each deck before it is converted, so
        // the one it hangs on is listed as well.
        runs.push_back({});
        for (const QString &file : files) {
            const QFileInfo info(file);
            runs.back() << info.fileName();
            // Named after the deck without its last suffix: 0.pptx gives 0.pdf in the output
            // folder. Two decks with the same base name in one run would therefore write to the
            // same PDF.
            QFile pdf(args.at(outdir + 1) + u'/' + info.completeBaseName() + u".pdf"_s);
            if (!pdf.open(QIODevice::WriteOnly))
                return {1, {}, u"no out folder"_s, false};
            pdf.write("%PDF-1.7\n");
            // Returns with the header written and no %%EOF. Closing `pdf` on the way out puts that
            // half on disk, so the bridge meets an unfinished file next to the finished ones.
            if (hangsOn.contains(readAll(file)))
                return {9, {}, {}, true};
            pdf.write("%%EOF\n");
        }
        return {};
    }
    bool startDetached(const QString &, const QStringList &) override { return false; }
    std::unique_ptr<ProcessInput> startWithInput(const QString &, const QStringList &) override { return nullptr; }

private:
    static QString readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// Lets a test convert through KeynoteBridge's batches with a profile of its choosing.
class BatchBridge final : public KeynoteBridge
{
public:
    using KeynoteBridge::KeynoteBridge;
    std::vector<std::variant<Rendered, Failure>> renderMany(const std::vector<Job> &jobs) override
    {
        // The profile is read at each call, so a test can set it after the bridge is made but has
        // to do so before renderMany.
        return convertMany(jobs, profile);
    }
    QString profile;
};

// Several decks go to one run; the deck the office hangs on times out, the ones before it keep
// their PDFs and the ones after it are converted in a run of their own.
TEST(KeynoteBridge, ABatchRunsOnPastTheDeckItHungOn)
{
    QTemporaryDir dir;
    ScriptedOffice office;
    // "c" is what the loop below writes into the third deck.
    office.hangsOn = {u"c"_s};
    BatchBridge bridge(office, dir.filePath(u"Work"_s));
    bridge.installed = [] { return true; };
    bridge.profile = dir.filePath(u"Work/profile"_s);
    std::vector<KeynoteBridge::Job> jobs;
    for (const QString &name : {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}) {
        // Two decks of one name in different folders, and one of another kind.
        const QString folder = dir.filePath(name == u"b"_s ? u"other"_s : u"decks"_s);
        QDir().mkpath(folder);
        // Gives decks/deck.pptx for a, other/deck.pptx for b, decks/c.pptx, decks/d.pptx and
        // decks/deck.key for e. The first two share a file name and the last shares their base
        // name, so all three would end up as deck.pdf if they were converted under their own
        // names.
        const QString deck = folder + (name == u"e"_s ? u"/deck.key"_s : name == u"b"_s || name == u"a"_s ? u"/deck.pptx"_s : u'/' + name + u".pptx"_s);
        QFile file(deck);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        jobs.push_back({deck, dir.filePath(name + u".pdf"_s), 10});
    }
    const auto outcomes = bridge.renderMany(jobs);
    ASSERT_EQ(outcomes.size(), 5u);
    for (const size_t i : {0u, 1u, 3u, 4u}) {
        EXPECT_TRUE(std::holds_alternative<KeynoteBridge::Rendered>(outcomes[i])) << i;
        QFile pdf(jobs[i].pdf);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << i;
        // The closing marker tells a finished PDF from the half the office leaves when it hangs.
        EXPECT_TRUE(pdf.readAll().endsWith("%%EOF\n")) << i;
    }
    EXPECT_EQ(std::get<KeynoteBridge::Failure>(outcomes[2]).kind, KeynoteBridge::Failure::Kind::timedOut);
    EXPECT_FALSE(QFile::exists(jobs[2].pdf));
    ASSERT_EQ(office.runs.size(), 2u);
    // The bridge names the decks by their place in the batch. The numbers go on in the second run,
    // 3 and 4, so a name stands for the same job throughout, and each deck keeps its own suffix.
    EXPECT_EQ(office.runs[0], (QStringList{u"0.pptx"_s, u"1.pptx"_s, u"2.pptx"_s}));
    EXPECT_EQ(office.runs[1], (QStringList{u"3.pptx"_s, u"4.key"_s}));
    EXPECT_FALSE(bridge.ownsKeynote);
    EXPECT_FALSE(bridge.running());
    // The scripted office writes no profile, so here nothing at all stays, unlike after a batch
    // through the real one.
    EXPECT_EQ(QDir(dir.filePath(u"Work"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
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
    // Captured by reference, so changing it later changes what the same hook answers.
    bool opens = true;
    bridge.openFile = [&](const QString &path) {
        opened << path;
        return opens;
    };
    // Set by hand to show that opening a deck for the user clears it.
    bridge.ownsKeynote = true;
    // An empty optional means success. The hook receives the path alone, so the slide number 3
    // does not reach it.
    EXPECT_EQ(bridge.open(u"/d/deck.pptx"_s, 3), std::nullopt);
    EXPECT_EQ(opened, QStringList{u"/d/deck.pptx"_s});
    EXPECT_FALSE(bridge.ownsKeynote);
    opens = false;
    EXPECT_EQ(bridge.open(u"/d/deck.pptx"_s, 1), KeynoteBridge::Failure::failed(u"LibreOffice returned an error"_s));
    EXPECT_EQ(std::get<KeynoteBridge::Failure>(bridge.insert(u"/d/deck.pptx"_s, 1)), KeynoteBridge::Failure::failed(u"NO_DECK"_s));
    // Both came from open(), the refused one included, since the hook records the path before it
    // answers.
    EXPECT_EQ(opened.size(), 2) << "adding a slide opens nothing";
    EXPECT_EQ(bridge.frontDeckName(), std::nullopt);
    bridge.ownsKeynote = true;
    bridge.finishedBatch();
    EXPECT_FALSE(bridge.ownsKeynote);
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// One row of the table: a finished run and the failure expected from it, where an empty optional
// means success. `name` becomes part of the test's name, so it may hold only letters, digits and
// underscores.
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
// The rows fix an order of precedence. A timeout wins over both a status of 0 and an error text;
// then status 0 is success even with a warning in the error output; after that the error text
// becomes the message, or a general sentence if it is empty.
INSTANTIATE_TEST_SUITE_P(Cases, ClassifyTable,
    ::testing::Values(ClassifyCase{"success_whatever_the_error", {0, {}, u"Warning: failed to launch javaldx"_s, false}, std::nullopt},
                      ClassifyCase{"timed_out_with_status_0", {0, {}, {}, true}, KeynoteBridge::Failure{Kind::timedOut, {}}},
                      ClassifyCase{"timed_out_beats_the_error", {9, {}, u"Error: source file could not be loaded"_s, true}, KeynoteBridge::Failure{Kind::timedOut, {}}},
                      ClassifyCase{"error_text", {1, {}, u"Error: source file could not be loaded"_s, false}, KeynoteBridge::Failure::failed(u"Error: source file could not be loaded"_s)},
                      ClassifyCase{"empty_error", {1, {}, {}, false}, KeynoteBridge::Failure::failed(u"LibreOffice returned an error"_s)}),
    [](const auto &info) { return std::string(info.param.name); });
