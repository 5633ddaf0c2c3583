#include "PristoTestSupport.h"

namespace {

// Copies that are already what the user meant: code whose lines hold "|", YAML and Python with
// their indentation, `tree` output (whole, and rows copied from its middle), and prose. No pass may touch them (YAML is left to the Markdown flattener,
// which takes a "#" comment and "-" items for Markdown, as it should for an AI chat answer).
struct UnchangedCase
{
    const char *name;
    const char *fixture;
    bool markdown; // also left alone by the Markdown flattener
};

class UnchangedText : public ::testing::TestWithParam<UnchangedCase>
{
};

TEST_P(UnchangedText, NoPassChangesIt)
{
    const QString text = pristoFixture(GetParam().fixture);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(TextCleaner{true}.clean(text, TextCleaner::Confidence::Low));
    EXPECT_FALSE(TextCleaner{true}.clean(text, TextCleaner::Confidence::High));
    EXPECT_FALSE(LinkCleaner{}.clean(text));
    EXPECT_FALSE(CommandFixer{}.fix(text));
    if (GetParam().markdown) {
        EXPECT_FALSE(MarkdownFlattener{true}.flatten(text));
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, UnchangedText,
                         ::testing::Values(UnchangedCase{"rust_match_with_bars", "match_keys.rs", true},
                                           UnchangedCase{"python_class", "link_cache.py", true},
                                           UnchangedCase{"python_via_cat_n_cleaned", "cat-n.expected.txt", true},
                                           UnchangedCase{"yaml", "settings.yaml", false},
                                           UnchangedCase{"prose", "prose.txt", true},
                                           UnchangedCase{"tree", "tree.txt", true},
                                           UnchangedCase{"rows_from_the_middle_of_a_tree", "tree-part.txt", true}),
                         RowName());

} // namespace
