/*
 * Checks the pitch, uses and symbols that the tool catalog gives for its tools. Each listed tool
 * is looked up by its slug through ToolBrief::of, then a few known slugs are compared with exact
 * values. The second test looks up ids that must yield nothing.
 */
#include "QtPrinters.h"
#include "ToolCatalog.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolCatalogTest, EveryToolHasItsPitchAndUses)
{
    // Adding or losing a tool stops the test here until this count is changed too.
    ASSERT_EQ(QuilloTools::all().size(), 9u);
    for (const ToolDescriptor *tool : QuilloTools::all()) {
        const QString &id = tool->app.slug;
        EXPECT_FALSE(ToolBrief::of(id).pitch.isEmpty()) << id.toStdString();
        EXPECT_FALSE(ToolBrief::of(id).uses.isEmpty()) << id.toStdString();
    }
    const ToolBrief pristo = ToolBrief::of(QStringLiteral("pristo"));
    ASSERT_EQ(pristo.uses.size(), 1);
    EXPECT_EQ(pristo.uses[0].symbol, QStringLiteral("doc.on.clipboard"));
    // value(1) gives a default Use when the list is shorter, so a missing second entry fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(ToolBrief::of(QStringLiteral("folivo")).uses.value(1).symbol, QStringLiteral("applescript"));
    for (const QString &id : {QStringLiteral("kadrix"), QStringLiteral("ombrel"), QStringLiteral("plauda")}) {
        const auto uses = ToolBrief::of(id).uses;
        EXPECT_TRUE(std::any_of(uses.begin(), uses.end(),
                                [](const ToolBrief::Use &u) { return u.symbol == QStringLiteral("accessibility"); }))
            << id.toStdString();
    }
    // Typographic characters are kept as written.
    EXPECT_TRUE(ToolBrief::of(QStringLiteral("kadrix")).pitch.contains(QStringLiteral("Ctrl+Super+1–9")));
    EXPECT_TRUE(ToolBrief::of(QStringLiteral("labrio")).pitch.contains(QStringLiteral("“Stripe invoice settings”")));
    EXPECT_EQ(ToolBrief::of(QStringLiteral("parlio")).uses[0].text, QStringLiteral("Microphone, to tell when you're talking"));
}

TEST(ToolCatalogTest, UnknownIdsGiveAnEmptyBrief)
{
    // Ids match by exact case: "Pristo" finds nothing although "pristo" does.
    for (const QString &id : {QStringLiteral("quillo"), QStringLiteral(""), QStringLiteral("Pristo")}) {
        EXPECT_TRUE(ToolBrief::of(id).pitch.isEmpty());
        EXPECT_TRUE(ToolBrief::of(id).uses.isEmpty());
    }
}

} // namespace
