// The real library and bridge on decks LibreOffice makes at test time.

#include "LibraryFixture.h"
#include "QtPrinters.h"
#include "KeynoteBridge.h"
#include "Processes.h"
#include "SlideLibrary.h"
#include "TestDecks.h"
#include "TestPdf.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The test below is a plain TEST and not a LibraryTest, so the fixture's static waitFor is out of
// its reach. The limit has no default here: each caller states how long its step may take.
bool waitFor(const std::function<bool()> &done, int ms)
{
    return EventWait::until(done, ms);
}

} // namespace

TEST(LibraryWithLibreOffice, FindsPhrasesOnTheirSlidesAndNotesInTheirField)
{
    const TestDecks::Paths made = TestDecks::ensure();
    if (!made.ok())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir root;
    const QString decks = root.filePath(u"decks"_s);
    QDir().mkpath(decks);
    ASSERT_TRUE(QFile::copy(made.pptx, decks + u"/Review.pptx"_s));
    ASSERT_TRUE(QFile::copy(made.pdf, decks + u"/Review.pdf"_s));
    // Three pages, so the page count alone would let it pass as a deck; its portrait pages of 595
    // by 842 are what rule it out.
    std::vector<std::vector<PdfLine>> letter{{{30, u"A letter"_s}}, {{30, u"Page two"_s}}, {{30, u"Page three"_s}}};
    writePdf(decks + u"/Letter.pdf"_s, letter, {595, 842});

    FakePlatform platform;
    FakeSettingsStore defaults;
    defaults.setValue(SlideLibrary::foldersKey, QJsonArray{decks});
    defaults.setValue(SlideLibrary::didStartKey, true);
    defaults.setValue(SlideLibrary::readImageTextKey, false);
    PosixProcesses processes;
    const QString support = root.filePath(u"support"_s);
    auto bridge = std::make_shared<KeynoteBridge>(processes, support + u"/Work"_s);
    ASSERT_TRUE(bridge->installed());
    SlideLibrary library(support, defaults, bridge, platform);
    // The delay runs on the fake scheduler, so advancing it by the same 0.3 s starts the pass
    // without a real wait. The conversion itself runs in real processes, hence up to 240 s for the
    // run to end.
    library.scheduleRefresh(0.3);
    platform.fakeScheduler().advance(0.3);
    ASSERT_TRUE(waitFor([&] { return !library.running(); }, 240'000));

    const QString pptxId = DeckRecord::idFor(decks + u"/Review.pptx"_s);
    const QString pdfId = DeckRecord::idFor(decks + u"/Review.pdf"_s);
    ASSERT_TRUE(library.decks().contains(pptxId));
    ASSERT_TRUE(library.decks().contains(pdfId));
    // The record's note is printed on failure because it can hold the reason for a lower quality.
    EXPECT_EQ(library.decks()[pptxId].quality, DeckQuality::full) << library.decks()[pptxId].note.value_or(QString()).toStdString();

    const QDateTime now = platform.clock().now();
    const auto hits = library.index()->search(u"\"left box\""_s, std::nullopt, 10, now);
    QSet<QString> found;
    for (const SearchHit &hit : hits) {
        EXPECT_EQ(hit.ref.number, 4);
        found << hit.ref.deckID;
    }
    // Comparing sets catches a deck that is missing as well as one that should not match, whatever
    // the order of the hits.
    EXPECT_EQ(found, (QSet<QString>{pptxId, pdfId}));

    const auto notes = library.index()->search(u"\"skip unless asked\""_s, std::nullopt, 10, now);
    // The PDF of the same deck must not match, since speaker notes are found in the PowerPoint
    // file alone. The assertion also guards the two reads of notes[0].
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].ref, (SlideRef{pptxId, 2}));
    EXPECT_EQ(notes[0].field, MatchField::notes);

    QFile notDecks(support + u"/not-decks.json"_s);
    ASSERT_TRUE(notDecks.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(notDecks.readAll()).object().contains(decks + u"/Letter.pdf"_s));
    // The work folder may still hold something when the run ends, so it gets up to 10 s to become
    // empty.
    EXPECT_TRUE(QDir(support + u"/Work"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()
                || waitFor([&] { return QDir(support + u"/Work"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(); }, 10'000));
}
