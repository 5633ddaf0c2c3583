/*
 * Tests what the library does with decks beyond finding them: converting presentations through the
 * bridge, then showing, copying, opening, inserting, dragging and highlighting their slides. The
 * fake bridge is told beforehand whether its app is installed or running and how a render ends,
 * and its counters show what the library asked of it. For all the Keynote in its names, the app in
 * the messages is LibreOffice. Slides are addressed by a SlideRef, the id made from the deck's
 * path and a slide number from 1, so a test can name a slide without searching. Copies and drag
 * files answer later through a callback and are waited for.
 */
#include "LibraryFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

using Kind = KeynoteBridge::Failure::Kind;

namespace {

// A render that writes a real PDF of `pages` slides, as the bridge's app would.
auto renderPages(int pages)
{
    // The number of pages comes from the argument and not from the deck, so a test has to pass one
    // that suits its presentation. The PDF goes to the path the library gives, while notes and
    // skip marks travel in the answer, one of each for every page.
    return [pages](const QString &, const QString &pdf) -> std::variant<KeynoteBridge::Rendered, KeynoteBridge::Failure> {
        std::vector<std::vector<PdfLine>> content;
        KeynoteBridge::Rendered rendered;
        for (int i = 1; i <= pages; ++i) {
            content.push_back({{40, u"Rendered %1"_s.arg(i)}});
            rendered.notes << u"Note %1"_s.arg(i);
            // Slide 2 alone is marked as skipped.
            rendered.skipped.push_back(i == 2);
        }
        writePdf(pdf, content);
        return rendered;
    };
}

} // namespace

// One way for a conversion to go wrong, and what the library has to make of it.
struct RenderCase
{
    const char *name;
    std::optional<Kind> failure; // none: the render makes an unreadable PDF
    // Whether the user's own LibreOffice is open and its use was allowed. It decides what a
    // timeout means.
    bool userAppRunning;
    SlideLibrary::Blocker blocker;
    QString note;
    // True when the trouble lies with this deck, as in a timeout, an error or an empty PDF; false
    // when LibreOffice is missing or not permitted, which says nothing about the file.
    bool renderFailed;
};

class RenderFailureTable : public LibraryTest, public ::testing::WithParamInterface<RenderCase>
{
};

TEST_P(RenderFailureTable, ReadsTheDeckWithoutRenderingAndSetsTheBlocker)
{
    const RenderCase &row = GetParam();
    const QString pptx = writePptx(u"plan.pptx"_s, {u"Plan"_s, u"Budget"_s});
    // Installed as far as the library can see beforehand, so even the notInstalled row is an
    // answer of the render itself and counts as one.
    bridge->isInstalled = true;
    bridge->renderWith = [&row](const QString &, const QString &pdf) -> std::variant<KeynoteBridge::Rendered, KeynoteBridge::Failure> {
        // The render reports success but leaves a file that is no PDF, so the library has to check
        // the file and not just the answer.
        if (!row.failure) {
            QFile file(pdf);
            file.open(QIODevice::WriteOnly);
            file.write("not a pdf");
            return KeynoteBridge::Rendered{};
        }
        return KeynoteBridge::Failure{*row.failure, u"error"_s};
    };
    make();
    if (row.userAppRunning) {
        bridge->isRunning = true;
        // A running app would hold the deck back, and no render would take place; this allows its
        // use for the pass.
        library->useKeynoteNow();
    }
    runPass();
    ASSERT_TRUE(recordOf(pptx));
    EXPECT_EQ(bridge->renders, 1);
    EXPECT_EQ(library->blocker(), row.blocker);
    EXPECT_EQ(recordOf(pptx)->note, row.note);
    EXPECT_EQ(recordOf(pptx)->renderFailed, row.renderFailed);
    // In each row the slides still come from the presentation's own text, so a failed conversion
    // costs the pictures and not the search.
    EXPECT_EQ(recordOf(pptx)->quality, DeckQuality::textOnly);
    // Neither a missing nor an unreadable PDF may end up in the deck's folder.
    EXPECT_FALSE(QFileInfo::exists(deckFolder(pptx) + u"/deck.pdf"_s));
    EXPECT_EQ(bridge->batches, 1);
}

// A timeout sets a blocker only in the user's own app, which may be stuck on the named deck. In an
// app the library started itself, the same timeout is held against the file alone.
INSTANTIATE_TEST_SUITE_P(Cases, RenderFailureTable,
    ::testing::Values(
        RenderCase{"notInstalled", Kind::notInstalled, false, SlideLibrary::Blocker::none(), u"LibreOffice isn't installed"_s, false},
        RenderCase{"notAuthorized", Kind::notAuthorized, false, SlideLibrary::Blocker::notAuthorized(), u"Folivo isn't allowed to use LibreOffice"_s, false},
        RenderCase{"timedOutInTheUsersApp", Kind::timedOut, true, SlideLibrary::Blocker::keynoteStuck(u"plan.pptx"_s), u"LibreOffice couldn't open this file"_s, true},
        RenderCase{"timedOutInOurOwn", Kind::timedOut, false, SlideLibrary::Blocker::none(), u"LibreOffice couldn't open this file"_s, true},
        RenderCase{"failed", Kind::failed, false, SlideLibrary::Blocker::none(), u"LibreOffice couldn't open this file"_s, true},
        RenderCase{"emptyPdf", std::nullopt, false, SlideLibrary::Blocker::none(), u"LibreOffice's PDF was empty"_s, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LibraryTest, ARenderedDeckIsFullWithNotesSkipMarksAndATimeLimitBySize)
{
    const QString pptx = writePptx(u"plan.pptx"_s, {u"Plan"_s, u"Budget"_s, u"Risks"_s});
    bridge->isInstalled = true;
    // Three pages for three slides, so the rendered deck can be matched slide by slide.
    bridge->renderWith = renderPages(3);
    make();
    runPass();
    ASSERT_TRUE(recordOf(pptx));
    const DeckRecord record = *recordOf(pptx);
    EXPECT_EQ(record.quality, DeckQuality::full);
    EXPECT_EQ(record.note, std::nullopt);
    ASSERT_EQ(record.slides.size(), 3u);
    // Index 1 is slide 2, the one whose note says so and which the render marked as skipped.
    EXPECT_EQ(record.slides[1].notes, u"Note 2"_s);
    EXPECT_TRUE(record.slides[1].skipped);
    EXPECT_TRUE(QFileInfo::exists(deckFolder(pptx) + u"/deck.pdf"_s));
    // A render gets 45 s and another 1.5 s for each million bytes: a deck of 2,000,000 bytes would
    // have 48 s.
    EXPECT_DOUBLE_EQ(bridge->lastTimeout, 45.0 + 1.5 * double(QFileInfo(pptx).size()) / 1e6);
    EXPECT_EQ(bridge->batches, 1);

    // Read again without rendering, the rendered PDF and its pictures go.
    bridge->isInstalled = false;
    // Going from three slides to two makes the pass read the file again, and leaves thumbs/3.jpg
    // as a picture without a slide.
    writePptx(u"plan.pptx"_s, {u"Plan"_s, u"Budget"_s});
    runPass();
    EXPECT_EQ(recordOf(pptx)->quality, DeckQuality::textOnly);
    EXPECT_FALSE(QFileInfo::exists(deckFolder(pptx) + u"/deck.pdf"_s));
    EXPECT_FALSE(QFileInfo::exists(deckFolder(pptx) + u"/thumbs/3.jpg"_s));
}

// Decks are searchable from their own text while LibreOffice still converts them; the rendered
// record replaces the text one when the conversion is back, and a failed one keeps the text.
TEST_F(LibraryTest, TextIsSearchableBeforeTheConversionsAreBack)
{
    const QString plan = writePptx(u"plan.pptx"_s, {u"Plan"_s, u"Budget"_s});
    const QString risks = writePptx(u"risks.pptx"_s, {u"Risks"_s});
    bridge->isInstalled = true;
    // Atomic because the render runs beside the test's thread, which sets this one and reads the
    // next.
    std::atomic<bool> release{false};
    std::atomic<int> converting{0};
    // Two pages, as many as plan.pptx has slides. The other deck fails before it would get any.
    const auto pages = renderPages(2);
    bridge->renderWith = [&](const QString &deck, const QString &pdf) -> std::variant<KeynoteBridge::Rendered, KeynoteBridge::Failure> {
        ++converting;
        // Keeps each conversion open until the test has looked at the text records.
        while (!release)
            QThread::msleep(5);
        if (deck.endsWith(u"risks.pptx"_s))
            return KeynoteBridge::Failure::failed(u"General input/output error"_s);
        return pages(deck, pdf);
    };
    make();
    library->scheduleRefresh(0.3);
    platform.fakeScheduler().advance(0.3);
    // Two slides of one deck and one of the other are indexed from their text, while at least one
    // conversion is known to be waiting.
    ASSERT_TRUE(waitFor([&] { return converting > 0 && library->index() && library->index()->rowCount() == 3; }));
    ASSERT_TRUE(recordOf(plan) && recordOf(risks));
    EXPECT_EQ(recordOf(plan)->quality, DeckQuality::textOnly);
    EXPECT_EQ(recordOf(plan)->slides[1].title, u"Budget"_s);
    // No note yet: a conversion still under way is not reported as a problem.
    EXPECT_EQ(recordOf(plan)->note, std::nullopt);

    release = true;
    ASSERT_TRUE(waitFor([&] { return !library->running(); }));
    EXPECT_EQ(recordOf(plan)->quality, DeckQuality::full);
    EXPECT_EQ(recordOf(plan)->slides[1].notes, u"Note 2"_s);
    const DeckRecord failed = *recordOf(risks);
    EXPECT_EQ(failed.quality, DeckQuality::textOnly);
    // The failed conversion adds its note and its mark to the record but leaves the slides read
    // from the text.
    EXPECT_EQ(failed.slides.at(0).title, u"Risks"_s);
    EXPECT_EQ(failed.note, u"LibreOffice couldn't open this file"_s);
    EXPECT_TRUE(failed.renderFailed);
    EXPECT_EQ(bridge->renders, 2);
    // Both decks went through LibreOffice in one batch.
    EXPECT_EQ(bridge->batches, 1);
}

TEST_F(LibraryTest, TheUsersOpenAppHoldsDecksBackUntilAllowed)
{
    const QString first = writePptx(u"a.pptx"_s, {u"A"_s});
    writePptx(u"b.pptx"_s, {u"B"_s});
    writePptx(u"c.pptx"_s, {u"C"_s});
    bridge->isInstalled = true;
    // Installed but in use by the user, which holds decks back without any render having failed.
    bridge->isRunning = true;
    bridge->renderWith = renderPages(1);
    make();
    runPass();
    // The number is that of the decks waiting. They have records from their own text by now, each
    // with a note on what it waits for.
    EXPECT_EQ(library->blocker(), SlideLibrary::Blocker::keynoteOpen(3));
    EXPECT_EQ(recordOf(first)->note, u"Waiting for LibreOffice"_s);
    EXPECT_EQ(bridge->renders, 0);
    EXPECT_EQ(bridge->batches, 0);

    // Held back decks with a record are left alone while the app is busy...
    runPass();
    EXPECT_EQ(bridge->renders, 0);
    // ...and rendered once the user allows it, for one pass.
    library->useKeynoteNow();
    // useKeynoteNow() has asked for a pass itself, so only its delay has to run out.
    platform.fakeScheduler().advance(0.3);
    ASSERT_TRUE(waitFor([&] { return !library->running(); }));
    EXPECT_EQ(bridge->renders, 3);
    EXPECT_EQ(recordOf(first)->quality, DeckQuality::full);
}

TEST_F(LibraryTest, HeldBackByABlockerNewDecksAreReadAndKnownOnesLeft)
{
    const QString known = writePptx(u"known.pptx"_s, {u"Known"_s});
    bridge->isInstalled = true;
    // Permission is refused at the first render, and the blocker this sets has to outlast the
    // pass.
    bridge->renderWith = [](const QString &, const QString &) -> std::variant<KeynoteBridge::Rendered, KeynoteBridge::Failure> {
        return KeynoteBridge::Failure{Kind::notAuthorized, {}};
    };
    make();
    runPass();
    ASSERT_EQ(library->blocker(), SlideLibrary::Blocker::notAuthorized());
    const DeckRecord before = *recordOf(known);

    // The deck has a record and its file changes while the blocker stands, which would otherwise
    // make it due for reading.
    writePptx(u"known.pptx"_s, {u"Known"_s, u"Changed"_s});
    const QString fresh = writePptx(u"fresh.pptx"_s, {u"Fresh"_s});
    runPass();
    // Still the one render of the first pass: with the blocker set, LibreOffice is not tried
    // again.
    EXPECT_EQ(bridge->renders, 1);
    // The old record stays as it was, with one slide although the file now has two, until a render
    // is possible. A deck without a record is read from its text instead, so that it can be found
    // at all.
    EXPECT_EQ(*recordOf(known), before);
    EXPECT_EQ(recordOf(fresh)->note, u"Folivo isn't allowed to use LibreOffice"_s);
}

TEST_F(LibraryTest, PageCacheKeepsTheSixOpenedLast)
{
    std::vector<SlideRef> refs;
    // Seven decks, one more than the cache holds.
    for (int i = 0; i < 7; ++i)
        refs.push_back({DeckRecord::idFor(writePdfDeck(u"deck%1.pdf"_s.arg(i))), 1});
    writePptx(u"text.pptx"_s, {u"Text"_s});
    make();
    runPass();
    // Holding the documents keeps their addresses taken, so a deck opened again cannot look like
    // the old one by chance.
    std::vector<std::shared_ptr<PdfDocument>> opened;
    for (int i = 0; i < 6; ++i)
        opened.push_back(library->page(refs[size_t(i)])->document);
    EXPECT_EQ(library->page(refs[0])->document, opened[0]); // used again: does not move
    // The order of opening decides: deck 0 goes although it was used last. If use counted, deck 1
    // would have gone.
    library->page(refs[6]);
    EXPECT_NE(library->page(refs[0])->document, opened[0]); // evicted by the seventh
    // Opening deck 0 again pushed out deck 1, so deck 2 is the oldest one left.
    EXPECT_EQ(library->page(refs[2])->document, opened[2]);
    // The deck has three slides, so there is no fourth; the text-only presentation below has no
    // PDF to take a page from.
    EXPECT_FALSE(library->page({refs[3].deckID, 4}));
    EXPECT_FALSE(library->page({DeckRecord::idFor(decks + u"/text.pptx"_s), 1}));
}

TEST_F(LibraryTest, CopyPutsOneItemAndSaysWhatHappened)
{
    const QString pdf = writePdfDeck(u"talk.pdf"_s);
    const QString pptx = writePptx(u"plan.pptx"_s, {u"Plan"_s});
    make();
    runPass();

    // Whether a copy went to the clipboard, once it has answered.
    const auto copy = [&](const SlideRef &ref) {
        // Empty until the callback comes, which tells no answer yet from an answer of false.
        std::optional<bool> copied;
        library->copy(ref, [&](bool ok) { copied = ok; });
        EXPECT_TRUE(waitFor([&] { return copied.has_value(); }));
        return copied.value_or(false);
    };
    EXPECT_TRUE(copy({DeckRecord::idFor(pdf), 2}));
    const PasteboardItem &item = platform.fakePasteboard().current();
    EXPECT_EQ(item.types(), (QStringList{u"application/pdf"_s, u"image/png"_s}));
    EXPECT_EQ(QImage::fromData(*item.data(u"image/png"_s)).width(), 1920);
    EXPECT_EQ(library->notice(), (SlideLibrary::Notice{u"Copied slide 2 of talk"_s, false}));

    EXPECT_TRUE(copy({DeckRecord::idFor(pptx), 1}));
    // A presentation read without LibreOffice has no PDF page to offer, only its picture.
    EXPECT_EQ(platform.fakePasteboard().current().types(), QStringList{u"image/png"_s});

    // Asked in quick succession, only the last copy reaches the clipboard, in one write.
    int writes = platform.fakePasteboard().writes;
    std::vector<bool> answers;
    // Not waited for, so the next copy overtakes it. It must still be answered, with false, as its
    // slide never reached the clipboard.
    library->copy({DeckRecord::idFor(pptx), 1}, [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(copy({DeckRecord::idFor(pdf), 1}));
    EXPECT_TRUE(waitFor([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(platform.fakePasteboard().writes, writes + 1);
    EXPECT_EQ(platform.fakePasteboard().current().types(), (QStringList{u"application/pdf"_s, u"image/png"_s}));
    EXPECT_EQ(library->notice(), (SlideLibrary::Notice{u"Copied slide 1 of talk"_s, false}));

    writes = platform.fakePasteboard().writes;
    // The pictures go from the disk and the new library has none in memory, so nothing is left to
    // copy. The clipboard must then keep what it had.
    QDir(deckFolder(pptx) + u"/thumbs"_s).removeRecursively();
    library->clearNotice();
    make(); // no picture cached
    EXPECT_FALSE(copy({DeckRecord::idFor(pptx), 1}));
    EXPECT_EQ(platform.fakePasteboard().writes, writes);
    EXPECT_EQ(library->notice(), (SlideLibrary::Notice{u"Couldn't copy this slide"_s, true}));
}

TEST_F(LibraryTest, OpenGoesThroughTheBridgeOnlyWhereItsAppIsTheDefault)
{
    const QString pdf = writePdfDeck(u"talk.pdf"_s);
    const QString pptx = writePptx(u"plan.pptx"_s, {u"Plan"_s});
    const QString gone = writePptx(u"gone.pptx"_s, {u"Gone"_s});
    make();
    runPass();
    // Set after the pass, so the presentations were read from their text and only opening is
    // affected.
    bridge->isInstalled = true;
    auto &workspace = platform.fakeWorkspace();

    library->open({DeckRecord::idFor(pptx), 1});
    // With no default app known for the file, an installed LibreOffice alone is no reason to use
    // the bridge.
    EXPECT_EQ(workspace.openedFiles, QStringList{pptx});
    EXPECT_TRUE(bridge->opened.isEmpty());

    workspace.defaultApps.insert(pptx, KeynoteBridge::appId());
    library->open({DeckRecord::idFor(pptx), 1});
    EXPECT_EQ(bridge->opened, QStringList{pptx});

    // Even with LibreOffice as the default for the PDF, it goes to the desktop: the bridge's list
    // keeps its one entry.
    workspace.defaultApps.insert(pdf, KeynoteBridge::appId());
    library->open({DeckRecord::idFor(pdf), 1});
    EXPECT_EQ(bridge->opened.size(), 1);
    EXPECT_EQ(workspace.openedFiles.last(), pdf);

    // A refusal marks the blocker, and the desktop opens the deck instead.
    bridge->openFails = KeynoteBridge::Failure{Kind::notAuthorized, {}};
    library->open({DeckRecord::idFor(pptx), 1});
    EXPECT_EQ(library->blocker(), SlideLibrary::Blocker::notAuthorized());
    EXPECT_EQ(workspace.openedFiles.last(), pptx);

    // No pass follows, so the deck still has its record; open() has to look for the file itself.
    QFile::remove(gone);
    library->open({DeckRecord::idFor(gone), 1});
    EXPECT_EQ(library->notice(), (SlideLibrary::Notice{u"gone.pptx isn't there any more"_s, true}));
}

TEST_F(LibraryTest, InsertReportsEachFailure)
{
    const QString pdf = writePdfDeck(u"talk.pdf"_s);
    const QString pptx = writePptx(u"plan.pptx"_s, {u"Plan"_s});
    make();
    runPass();
    std::optional<bool> added;
    library->insert({DeckRecord::idFor(pdf), 1}, [&](bool ok) { added = ok; });
    // Read without waiting, as insert() gives these refusals before it returns.
    EXPECT_EQ(added, false);
    // A slide of a PDF is refused without a notice, unlike one of a presentation below.
    EXPECT_EQ(library->notice(), std::nullopt);

    // The bridge has no deck of the user's to add to, with LibreOffice installed or not.
    for (const bool installed : {false, true}) {
        bridge->isInstalled = installed;
        // Cleared so that the answer of the round before cannot pass for this one.
        added.reset();
        library->insert({DeckRecord::idFor(pptx), 1}, [&](bool ok) { added = ok; });
        EXPECT_EQ(added, false);
        EXPECT_EQ(library->notice(), (SlideLibrary::Notice{u"Open the deck you're working on in LibreOffice first"_s, true}));
    }
    EXPECT_FALSE(library->keynoteInUse());
}

TEST_F(LibraryTest, DragFileIsNamedAfterTheDeckAndSlide)
{
    const QString pdf = writePdfDeck(u"Budget.pdf"_s);
    make();
    runPass();
    const QString expected = support + u"/Drag/Budget \u2013 slide 3.png"_s;
    QDir().mkpath(support + u"/Drag"_s);
    // A file left from an earlier drag under the same name, which has to be replaced in full.
    QFile old(expected);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The file, once the worker has written it.
    const auto drag = [&](const SlideRef &ref) {
        // Two layers: the outer is empty until the callback comes, the inner when there is no file
        // to drag.
        std::optional<std::optional<SlideDragFile>> answer;
        library->dragFile(ref, [&](std::optional<SlideDragFile> file) { answer = std::move(file); });
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
        return answer.value_or(std::nullopt);
    };
    const std::optional<SlideDragFile> file = drag({DeckRecord::idFor(pdf), 3});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path, expected);
    QFile written(expected);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), file->png) << "the drag offers the bytes the file holds";
    EXPECT_EQ(QImage::fromData(file->png).width(), 1920);
    // No deck has this id, so the answer comes, and it is none.
    EXPECT_FALSE(drag({u"00000000000000000000"_s, 1}));
}

TEST_F(LibraryTest, HighlightsFindFoldedWordsLineByLine)
{
    const QString path = decks + u"/cv.pdf"_s;
    std::vector<std::vector<PdfLine>> pages(3, std::vector<PdfLine>{{30, u"Filler"_s}});
    // The phrase searched below breaks across these two lines, and "a" stands as a word of its
    // own.
    pages[1] = {{30, u"My Résumé and quarterly"_s}, {30, u"results for a"_s}};
    writePdf(path, pages);
    make();
    runPass();
    const SlideRef ref{DeckRecord::idFor(path), 2};
    EXPECT_TRUE(library->highlights(ref, {}).isEmpty());
    // A single letter gets no marks although the page has it as a word.
    EXPECT_TRUE(library->highlights(ref, {u"a"_s}).isEmpty());

    const QList<QRectF> resume = library->highlights(ref, {u"resume"_s});
    ASSERT_EQ(resume.size(), 1);
    // Marks are fractions of the page measured from its top left, so each must lie within the unit
    // square, and the first line lies near 0.
    const QRectF unit(0, 0, 1, 1);
    EXPECT_TRUE(unit.contains(resume[0]));
    EXPECT_LT(resume[0].top(), 0.2);

    const QList<QRectF> wrapped = library->highlights(ref, {u"quarterly results"_s});
    // One rectangle for each line, as a single one around both would also cover words that were
    // not searched.
    ASSERT_EQ(wrapped.size(), 2);
    EXPECT_LT(wrapped[0].bottom(), wrapped[1].bottom());
}

TEST_F(LibraryTest, HighlightsSitOnTheirWordsWhenTheCropBoxDoesNotStartAtTheOrigin)
{
    // A 960 × 540 crop box 50 pt from the left and 60 pt up; the word's baseline starts 40 pt in
    // from the crop box's left and 200 pt down from its top.
    const QString path = decks + u"/cropped.pdf"_s;
    // In PDF points from the bottom left: the word starts at 90, less the crop's 50 makes 40. The
    // crop's top is at 60 + 540 = 600, and the baseline at 400 lies 200 below it.
    writeCroppedPdf(path, 3, u"Quarterly"_s, QRectF(0, 0, 1060, 680), QRectF(50, 60, 960, 540), QPointF(90, 400));
    make();
    runPass();
    const QList<QRectF> marks = library->highlights({DeckRecord::idFor(path), 2}, {u"quarterly"_s});
    ASSERT_EQ(marks.size(), 1);
    const QRectF mark = marks[0];
    // 40 / 960 is about 0.042. Measured from the media box it would be 90 / 960, about 0.094,
    // which the tolerance of 0.01 rules out.
    EXPECT_NEAR(mark.left(), 40.0 / 960, 0.01);
    const double baseline = 200.0 / 540;
    // Capitals rise about 22 pt over the baseline, "y" hangs about 6 pt under it.
    EXPECT_LT(mark.top(), baseline - 15.0 / 540);
    // Bounds the height too: taking 400 from 540 without the crop's offset would put the baseline
    // 60 pt too high, and the mark above this limit.
    EXPECT_GT(mark.top(), baseline - 35.0 / 540);
    EXPECT_GT(mark.bottom(), baseline);
    EXPECT_LT(mark.bottom(), baseline + 15.0 / 540);
}
