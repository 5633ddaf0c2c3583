/*
 * Tests the weekly share card from the stored counts to the picture on the clipboard. Counts in
 * the settings feed the stats object, weekly() turns that into text, and the card renders the text
 * to an image or PNG. Each stats object is built after its numbers are stored, so it starts from
 * them.
 */
#include "FakeClock.h"
#include "FakeSettingsStore.h"
#include "QtPrinters.h"
#include "QuilloStats.h"
#include "ShareCard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLocale>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// Given to weekly() as the unit for a count: only 1 takes the singular, so 0 reads as copies.
QString copies(qint64 n)
{
    return n == 1 ? QStringLiteral("copy") : QStringLiteral("copies");
}

class ShareCardTest : public ::testing::Test
{
protected:
    // The expected numbers have a comma between thousands, such as 1,234. That depends on the
    // default locale, so it is fixed here and not left to the machine.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    FakeSettingsStore store;
    FakeClock clock;
    const QuilloApp app{QStringLiteral("Pristo"), QStringLiteral("pristo"), QStringLiteral("text.alignleft")};
};

TEST_F(ShareCardTest, NothingCountedIsEmpty)
{
    QuilloStats stats(store, clock);
    const auto content = ShareCardContent::weekly(stats, copies, QStringLiteral("cleaned"));
    EXPECT_EQ(content.eyebrow, QStringLiteral("So far"));
    EXPECT_EQ(content.number, QStringLiteral("0"));
    EXPECT_EQ(content.label, QStringLiteral("copies cleaned"));
    EXPECT_TRUE(content.isEmpty());
    EXPECT_EQ(content.summary(), QStringLiteral("Nothing counted yet. Numbers start from this version."));
}

TEST_F(ShareCardTest, ThisWeekAndTheRows)
{
    store.setValue(QStringLiteral("StatsTotal"), 1234);
    // The larger of the two days is not today: today has 1 and an earlier day of the same week has
    // 2, so the week and the last 30 days both give 1 + 2 = 3. All time comes from StatsTotal and
    // need not match the days.
    store.setValue(QStringLiteral("StatsByDay"),
                   QJsonObject{{QStringLiteral("2025-03-05"), 1}, {QStringLiteral("2025-03-03"), 2}});
    QuilloStats stats(store, clock);
    const auto content = ShareCardContent::weekly(stats, copies, QStringLiteral("cleaned"));
    EXPECT_EQ(content.eyebrow, QStringLiteral("This week"));
    EXPECT_EQ(content.number, QStringLiteral("3"));
    EXPECT_EQ(content.rows, (QList<ShareCardContent::Row>{{QStringLiteral("Today"), QStringLiteral("1")},
                                                         {QStringLiteral("Last 30 days"), QStringLiteral("3")},
                                                         {QStringLiteral("All time"), QStringLiteral("1,234")}}));
    EXPECT_EQ(content.summary(), QStringLiteral("This week: 3 copies cleaned"));
    EXPECT_FALSE(content.share.has_value());
}

TEST_F(ShareCardTest, NothingThisWeekShowsTheTotal)
{
    // A total without any days leaves this week at zero. The card then shows the total under
    // another eyebrow, and does not count as empty.
    store.setValue(QStringLiteral("StatsTotal"), 5);
    QuilloStats stats(store, clock);
    const auto content = ShareCardContent::weekly(stats, copies, QStringLiteral("cleaned"));
    EXPECT_EQ(content.eyebrow, QStringLiteral("So far"));
    EXPECT_EQ(content.number, QStringLiteral("5"));
    EXPECT_FALSE(content.isEmpty());
}

// A tool's share row asks for its numbers from QML with its two units and its verb.
TEST_F(ShareCardTest, TheRowTakesTheUnitForOneOrForMany)
{
    const ShareCards cards;
    // Without a stats object the result is a default card, not a failure.
    EXPECT_EQ(cards.weekly(nullptr, QStringLiteral("screenshot"), QStringLiteral("screenshots"), QStringLiteral("renamed")),
              ShareCardContent{});
    // No day is stored, so the number shown is the total, and the unit has to follow that number:
    // a total of 1 takes the singular.
    store.setValue(QStringLiteral("StatsTotal"), 1);
    QuilloStats one(store, clock);
    EXPECT_EQ(cards.weekly(&one, QStringLiteral("screenshot"), QStringLiteral("screenshots"), QStringLiteral("renamed")).label,
              QStringLiteral("screenshot renamed"));
    store.setValue(QStringLiteral("StatsTotal"), 2);
    QuilloStats two(store, clock);
    EXPECT_EQ(cards.weekly(&two, QStringLiteral("copy"), QStringLiteral("copies"), QStringLiteral("cleaned")).label,
              QStringLiteral("copies cleaned"));
}

TEST_F(ShareCardTest, OnlyZeroAndTheEnDashAreEmpty)
{
    // Emptiness goes by the exact text, not by its numeric value: 0.0 and 00 also equal zero but
    // count as content, and a hyphen is not an en dash.
    for (const auto &[number, empty] : std::vector<std::pair<QString, bool>>{
             {QStringLiteral("0"), true}, {QStringLiteral("\u2013"), true}, {QStringLiteral("0.0"), false},
             {QStringLiteral("00"), false}, {QStringLiteral("-"), false}}) {
        ShareCardContent content;
        content.number = number;
        EXPECT_EQ(content.isEmpty(), empty) << number.toStdString();
    }
}

TEST_F(ShareCardTest, ShareBarFill)
{
    // The fill is the share of the full width, 912 x 0.5 = 456, held between 24 and the full
    // width. A share of 1.7 would give 1550.4 and stops at 912.
    EXPECT_DOUBLE_EQ(ShareCard::shareFillWidth(912, 0.5), 456);
    EXPECT_DOUBLE_EQ(ShareCard::shareFillWidth(912, 0.0), 24);
    EXPECT_DOUBLE_EQ(ShareCard::shareFillWidth(912, -1.0), 24);
    // NaN compares false with every number, so it can slip through a plain range check; it has to
    // end at the minimum like zero.
    EXPECT_DOUBLE_EQ(ShareCard::shareFillWidth(912, std::nan("")), 24);
    EXPECT_DOUBLE_EQ(ShareCard::shareFillWidth(912, 1.7), 912);
}

TEST_F(ShareCardTest, ThePictureIs1080By1350AndGoesToTheClipboardAlone)
{
    // A 13-digit number is far wider than a usual count; the picture must keep its size all the
    // same.
    ShareCardContent content{QStringLiteral("This week"), QStringLiteral("1,234,567,890,123"), QStringLiteral("copies cleaned"),
                             {{QStringLiteral("Today"), QStringLiteral("1")}}, 0.4};
    const QImage image = ShareCard::render(app, content);
    EXPECT_EQ(image.size(), QSize(1080, 1350));
    // The paper colour fills the corners.
    EXPECT_EQ(image.pixelColor(2, 2).name(), QColor::fromRgbF(0.984f, 0.984f, 0.992f).name());
    const QByteArray png = ShareCard::png(app, content);
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(png).size(), QSize(1080, 1350));

    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership of the data in setMimeData(), so it is not deleted here.
    auto *before = new QMimeData;
    before->setText(QStringLiteral("old text"));
    clipboard->setMimeData(before);
    ASSERT_TRUE(ShareCard::copy(app, content, *clipboard));
    const QMimeData *now = clipboard->mimeData();
    ASSERT_NE(now, nullptr);
    // Comparing the whole list shows that the old text is gone and that no second format was added
    // beside the PNG.
    EXPECT_EQ(now->formats(), QStringList{QStringLiteral("image/png")});
    EXPECT_EQ(QImage::fromData(now->data(QStringLiteral("image/png"))).size(), QSize(1080, 1350));
}

} // namespace
