/*
 * Drives a window info cache with a fake clock and a fake inspector that counts its reads. The
 * tests fill the inspector's window table, ask the cache about a window, then check the answer
 * together with the title and address reads it cost, or the deadline handed down.
 */
#include "FakeClock.h"
#include "FakeWindowInspector.h"
#include "QtPrinters.h"
#include "WindowInfoCache.h"

#include <gtest/gtest.h>

namespace {

class WindowInfoCacheTest : public ::testing::Test
{
protected:
    FakeClock clock;
    FakeWindowInspector inspector;
    // Declared after the inspector and the clock because members are initialised in declaration
    // order and the cache is built from both.
    WindowInfoCache cache{inspector, clock};
    const QUrl page{QStringLiteral("https://claude.ai/chat/1")};
};

TEST_F(WindowInfoCacheTest, ReadsTheTitleEveryTimeAndTheAddressOncePerSecond)
{
    inspector.windows[42] = {QStringLiteral("New chat"), page};
    EXPECT_EQ(cache.info(42), (WindowInspector::Info{QStringLiteral("New chat"), page}));
    clock.advance(0.5);
    inspector.windows[42].url = QUrl(QStringLiteral("https://example.com"));
    EXPECT_EQ(cache.info(42).url, page); // another tab behind the same title within the second
    EXPECT_EQ(inspector.titleReads, 2);
    EXPECT_EQ(inspector.urlReads, 1);

    // 0.5 s plus 0.5 s makes the address exactly one second old, which is already enough for a new
    // read.
    clock.advance(0.5);
    EXPECT_EQ(cache.info(42).url, QUrl(QStringLiteral("https://example.com")));
    EXPECT_EQ(inspector.urlReads, 2);
}

TEST_F(WindowInfoCacheTest, AnotherTitleIsAnotherWindow)
{
    inspector.windows[42] = {QStringLiteral("Inbox"), page};
    cache.info(42);
    inspector.windows[42].title = QStringLiteral("Docs");
    cache.info(42);
    // The clock did not move, so the second address read comes from the title change alone.
    EXPECT_EQ(inspector.urlReads, 2);
}

TEST_F(WindowInfoCacheTest, ATitleNamingAServiceNeedsNoAddress)
{
    inspector.windows[7] = {QStringLiteral("Claude"), page};
    const WindowInspector::Info info = cache.info(7);
    EXPECT_EQ(info.title, QStringLiteral("Claude"));
    EXPECT_EQ(info.url, std::nullopt);
    EXPECT_EQ(inspector.urlReads, 0);
}

TEST_F(WindowInfoCacheTest, TheAddressLookupHasAShortDeadline)
{
    inspector.windows[7] = {QStringLiteral("Inbox"), std::nullopt};
    cache.info(7);
    // Stops the test when no deadline reached the inspector, since the next check dereferences it.
    ASSERT_TRUE(inspector.lastDeadline);
    EXPECT_LE(inspector.lastDeadline->remainingTime(), WindowInfoCache::urlBudgetMs);
}

}
