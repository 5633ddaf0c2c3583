#pragma once

#include "EventWait.h"
#include "FakePlatform.h"
#include "FakeProcesses.h"
#include "KeynoteBridge.h"
#include "SlideLibrary.h"
#include "TestDeck.h"
#include "TestPdf.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <atomic>

// A bridge whose app's presence and state the test sets, and whose renders the test scripts
// (they run on the library's worker).
class ScriptedBridge final : public KeynoteBridge
{
public:
    ScriptedBridge(Processes &processes, const QString &work) : KeynoteBridge(processes, work)
    {
        installed = [this] { return isInstalled.load(); };
        running = [this] { return isRunning.load(); };
    }

    std::atomic<bool> isInstalled{false};
    std::atomic<bool> isRunning{false};
    std::function<std::variant<Rendered, Failure>(const QString &deck, const QString &pdf)> renderWith;
    std::atomic<int> renders{0};
    std::atomic<int> batches{0};
    std::atomic<double> lastTimeout{0};
    std::optional<Failure> openFails;
    QStringList opened;

    std::variant<Rendered, Failure> render(const QString &deck, const QString &pdf, double timeout) override
    {
        ++renders;
        lastTimeout = timeout;
        if (renderWith)
            return renderWith(deck, pdf);
        return Failure{Failure::Kind::notInstalled, {}};
    }
    std::optional<Failure> open(const QString &deck, int) override
    {
        opened << deck;
        return openFails;
    }
    void finishedBatch() override
    {
        ++batches;
        ownsKeynote = false;
    }
};

// A library over fakes: its support folder and one chosen folder of decks in a temporary
// directory, indexing started, picture text off unless a test turns it on.
class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(decks);
        bridge = std::make_shared<ScriptedBridge>(processes, support + QStringLiteral("/Work"));
        defaults.setValue(SlideLibrary::foldersKey, QJsonArray{decks});
        defaults.setValue(SlideLibrary::didStartKey, true);
        defaults.setValue(SlideLibrary::readImageTextKey, false);
    }

    SlideLibrary &make()
    {
        library.reset();
        library = std::make_unique<SlideLibrary>(support, defaults, bridge, platform);
        // The store is read on the worker; the tests start from what it holds.
        EXPECT_TRUE(waitFor([&] { return !library->loading(); }));
        return *library;
    }

    static bool waitFor(const std::function<bool()> &done, int ms = 30000) { return EventWait::until(done, ms); }

    // Asks for a pass and waits for the run to end.
    void runPass()
    {
        library->scheduleRefresh(0.3);
        platform.fakeScheduler().advance(0.3);
        ASSERT_TRUE(waitFor([&] { return !library->running(); }));
    }

    // A landscape PDF deck of `pages` pages titled "<title> <n>".
    QString writePdfDeck(const QString &name, int pages = 3, const QString &title = QStringLiteral("Slide"),
                         QSizeF size = {960, 540})
    {
        std::vector<std::vector<PdfLine>> content;
        for (int i = 1; i <= pages; ++i)
            content.push_back({{40, title + u' ' + QString::number(i)}, {20, QStringLiteral("Body text of page %1").arg(i)}});
        const QString path = decks + u'/' + name;
        writePdf(path, content, size);
        return path;
    }

    // A PowerPoint deck with one titled slide per title.
    QString writePptx(const QString &name, const QStringList &titles)
    {
        std::vector<TestSlide> slides;
        for (int i = 0; i < titles.size(); ++i)
            slides.push_back({QStringLiteral("slide%1.xml").arg(i + 1), testShape(QStringLiteral("title"), {titles[i]}), {}, {}});
        const QString path = decks + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TestZip::write(testDeckEntries(slides)));
        return path;
    }

    std::optional<DeckRecord> recordOf(const QString &path) const
    {
        const auto it = library->decks().constFind(DeckRecord::idFor(path));
        return it == library->decks().cend() ? std::nullopt : std::make_optional(*it);
    }

    QString deckFolder(const QString &path) const
    {
        return support + QStringLiteral("/Decks/") + DeckRecord::idFor(path);
    }

    FakePlatform platform;
    FakeProcesses processes;
    FakeSettingsStore defaults;
    QString support = platform.fakePaths().root() + QStringLiteral("/support");
    QString decks = platform.fakePaths().root() + QStringLiteral("/decks");
    std::shared_ptr<ScriptedBridge> bridge;
    std::unique_ptr<SlideLibrary> library;
};
