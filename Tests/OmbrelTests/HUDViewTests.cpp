/*
 * Checks the short texts built from masked secrets: a title from a count, a joined list of labels,
 * and a detail line for one paste. Each test compares a returned string with the whole expected
 * string, so wording, separators and plural forms are all fixed here. The detail test reuses one
 * paste and changes its fields between checks, so those checks depend on their order.
 */
#include "HUDView.h"
#include "MaskedPaste.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(HUDView, TitleCountsTheSecrets)
{
    EXPECT_EQ(HUDView::title(1), QStringLiteral("1 secret masked"));
    EXPECT_EQ(HUDView::title(0), QStringLiteral("0 secrets masked"));
    EXPECT_EQ(HUDView::title(2), QStringLiteral("2 secrets masked"));
}

struct KindsCase
{
    const char *name;
    QStringList labels;
    QString text;
};

class HUDViewKinds : public ::testing::TestWithParam<KindsCase> {};

TEST_P(HUDViewKinds, ShowsThreeLabelsAndCountsTheRest)
{
    EXPECT_EQ(HUDView::kinds(GetParam().labels), GetParam().text);
}

// Only the first three labels are shown and the others become a count: five labels give a, b, c
// and then "+2 more". Exactly three get no suffix. The names become test name suffixes, so they
// must stay unique.
INSTANTIATE_TEST_SUITE_P(
    Labels, HUDViewKinds,
    ::testing::Values(KindsCase{"none", {}, QString()}, KindsCase{"one", {QStringLiteral("password")}, QStringLiteral("password")},
                      KindsCase{"two", {QStringLiteral("AWS key"), QStringLiteral("password")},
                                QStringLiteral("AWS key \u00B7 password")},
                      KindsCase{"three", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                QStringLiteral("a \u00B7 b \u00B7 c")},
                      KindsCase{"five",
                                {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                 QStringLiteral("e")},
                                QStringLiteral("a \u00B7 b \u00B7 c \u00B7 +2 more")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MaskedPaste, DetailLineCountsNamesAndDates)
{
    // A fixed time passed to detail() keeps the relative dates independent of the clock: 120
    // seconds earlier reads as "2 minutes ago".
    const QDateTime now(QDate(2026, 3, 7), QTime(12, 0));
    MaskedPaste paste{QUuid::createUuid(), now.addSecs(-120), QStringLiteral("Claude"), 1, {}, false};
    EXPECT_EQ(paste.detail(now), QStringLiteral("1 secret \u00B7 Claude \u00B7 2 minutes ago"));
    paste.count = 0;
    paste.date = now.addDays(-1);
    EXPECT_EQ(paste.detail(now), QStringLiteral("0 secrets \u00B7 Claude \u00B7 yesterday"));
    // 300 milliseconds is less than a second, so the line says "now". The count is still 0 from
    // the step above.
    paste.date = now.addMSecs(-300);
    EXPECT_EQ(paste.detail(now), QStringLiteral("0 secrets · Claude · now"));
}

}
