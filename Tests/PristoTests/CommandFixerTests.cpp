/*
 * Feeds copied shell text to CommandFixer and checks both the repaired text and the notes that
 * count the changes. A row pairs one input with its expected outcome, and one parameterized test
 * runs the rows of both instantiations, so a new repair rule can often be covered by adding a row.
 * Rows that expect no result matter as much as the others, since they pin the text that has to be
 * left alone. The plain tests after the rows cover the size limits, the measuring of a prompt and
 * the sizes of the lookup tables.
 */
#include "PristoTestSupport.h"

using namespace Qt::StringLiterals;

namespace {

struct FixCase
{
    // Keeps to letters, digits and underscores, the characters GoogleTest accepts in the name of a
    // parameterized test, and has to be unique within its instantiation.
    const char *name;
    QString copied;
    // Empty when there is nothing to offer. That covers text not recognized as a command
    // (frobnicate with no prompt), a command that needs no repair (git status) and blank text, so
    // a row cannot tell these reasons apart.
    std::optional<CommandFixer::Result> expected;
};

class CommandFix : public ::testing::TestWithParam<FixCase>
{
};

// As an example of a row, quoted_text_over_two_lines has a dash inside a quoted message that runs
// over a line break, then a second dash after the closing quote. The quoted span survives the line
// break, so the first dash stays. The second becomes two hyphens and the word joiner behind it is
// dropped, which gives the notes for 1 dash and 1 invisible character.
TEST_P(CommandFix, Repairs)
{
    // Compares two optionals: two empty ones are equal, an empty and a filled one are not, and two
    // filled ones compare their results. A fresh fixer for each row keeps rows independent of one
    // another.
    EXPECT_EQ(CommandFixer{}.fix(GetParam().copied), GetParam().expected);
}

// The order of the parts counts, because string lists compare item by item. In the rows below,
// prompts come first, then quotes, then dashes, and invisible characters last; the number in a
// note also decides between singular and plural.
CommandFixer::Result fixed(const QString &text, const QStringList &parts)
{
    return {text, parts};
}

// Text qualifies through a known first word, an upper-case assignment such as API_URL=, a script
// path such as ./build.sh, or prompts. Prompts are removed only when every command has one, so "$
// git push" after an unprompted line keeps its sign; lines joined by a trailing backslash count as
// one command. A dash after a plain space and before a word becomes two hyphens, while one between
// digits or between spaces becomes a single hyphen. A lone apostrophe, as in "it’s", opens no
// quoted span, so a dash after it is still repaired.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandFix,
    ::testing::Values(
        FixCase{"unknown_first_word", u"frobnicate \u201Cx\u201D"_s, std::nullopt},
        FixCase{"prompt_is_proof_enough", u"$ frobnicate \u2014all"_s,
                fixed(u"frobnicate --all"_s, {u"Removed 1 prompt"_s, u"Fixed 1 dash"_s})},
        FixCase{"indented_percent_prompts", u"  % brew update\n  % brew upgrade"_s,
                fixed(u"brew update\nbrew upgrade"_s, {u"Removed 2 prompts"_s})},
        FixCase{"prompt_on_one_command_only", u"git commit -m \u201Cfix\u201D\n$ git push"_s,
                fixed(u"git commit -m \"fix\"\n$ git push"_s, {u"Straightened 2 curly quotes"_s})},
        FixCase{"first_word_decides_without_prompts", u"$ git status\nfrobnicate"_s, std::nullopt},
        FixCase{"continued_command_needs_one_prompt", u"$ docker run \\\n    --rm \\\n    image"_s,
                fixed(u"docker run \\\n    --rm \\\n    image"_s, {u"Removed 1 prompt"_s})},
        FixCase{"dash_before_an_option", u"git log \u2014oneline"_s, fixed(u"git log --oneline"_s, {u"Fixed 1 dash"_s})},
        FixCase{"en_dash_between_digits", u"echo 1\u20139"_s, fixed(u"echo 1-9"_s, {u"Fixed 1 dash"_s})},
        FixCase{"dash_between_spaces", u"echo a \u2013 b"_s, fixed(u"echo a - b"_s, {u"Fixed 1 dash"_s})},
        FixCase{"dash_first_in_the_text", u"$ \u2014help"_s,
                fixed(u"--help"_s, {u"Removed 1 prompt"_s, u"Fixed 1 dash"_s})},
        FixCase{"dash_after_a_no_break_space", u"curl\u00A0\u2014silent x"_s,
                fixed(u"curl -silent x"_s, {u"Fixed 1 dash"_s, u"Replaced 1 invisible character"_s})},
        FixCase{"soft_hyphen_in_a_word", u"git check\u00ADout main"_s,
                fixed(u"git checkout main"_s, {u"Replaced 1 invisible character"_s})},
        FixCase{"zero_width_characters", u"\uFEFFnpm\u200B install\u2060"_s,
                fixed(u"npm install"_s, {u"Replaced 3 invisible characters"_s})},
        FixCase{"ellipses", u"echo \u2026 and \u2026"_s, fixed(u"echo ... and ..."_s, {u"Fixed 2 ellipses"_s})},
        FixCase{"every_typographic_quote",
                u"echo \u201Ea\u201F \u2033b\u2033 \u00ABc\u00BB \u2018d\u2019 \u201Ae\u201B \u2032f\u2032 \u201Cg\u201D"_s,
                fixed(u"echo \"a\" \"b\" \"c\" 'd' 'e' 'f' \"g\""_s, {u"Straightened 14 curly quotes"_s})},
        FixCase{"unusual_spaces", u"ls\u00A0-la\u202F~"_s,
                fixed(u"ls -la ~"_s, {u"Replaced 2 invisible characters"_s})},
        FixCase{"environment_assignment", u"API_URL=\u201Chttps://x\u201D npm start"_s,
                fixed(u"API_URL=\"https://x\" npm start"_s, {u"Straightened 2 curly quotes"_s})},
        FixCase{"lower_case_assignment_is_no_command", u"api_url=\u201Cx\u201D"_s, std::nullopt},
        FixCase{"relative_script", u"./build.sh \u2014release"_s, fixed(u"./build.sh --release"_s, {u"Fixed 1 dash"_s})},
        FixCase{"needs_no_repair", u"git status"_s, std::nullopt},
        // Text inside quotes is the user's own and stays as it is; the quotes themselves are repaired.
        FixCase{"dash_in_a_quoted_sentence", u"echo \"Build done \u2014 ready\""_s, std::nullopt},
        FixCase{"curly_quotes_around_a_sentence", u"git commit -m \u201CFix the parser \u2014 it dropped \u2026 lines\u201D"_s,
                fixed(u"git commit -m \"Fix the parser \u2014 it dropped \u2026 lines\""_s, {u"Straightened 2 curly quotes"_s})},
        FixCase{"single_quoted_text_and_an_option_after_it", u"echo 'a \u2013 b' \u2014n"_s,
                fixed(u"echo 'a \u2013 b' --n"_s, {u"Fixed 1 dash"_s})},
        FixCase{"escaped_quote_inside_double_quotes", u"echo \"say \\\"hi\\\" \u2014 ok\""_s, std::nullopt},
        FixCase{"joiner_inside_a_quoted_emoji", u"echo \"\U0001F469\u200D\U0001F4BB ready\""_s, std::nullopt},
        FixCase{"curly_quotes_inside_a_straight_quoted_string", u"echo \"He said \u201Chi\u201D\""_s, std::nullopt},
        FixCase{"quoted_text_over_two_lines", u"git commit -m \"First line \u2014\nsecond line\" \u2014\u2060amend"_s,
                fixed(u"git commit -m \"First line \u2014\nsecond line\" --amend"_s,
                      {u"Fixed 1 dash"_s, u"Replaced 1 invisible character"_s})},
        FixCase{"apostrophe_with_no_partner_quotes_nothing", u"echo it\u2019s \u2014 done"_s,
                fixed(u"echo it's - done"_s, {u"Straightened 1 curly quote"_s, u"Fixed 1 dash"_s})},
        FixCase{"blank_text", u"  \n\t"_s, std::nullopt}),
    RowName());

// Commands copied from web pages and chats with their quoted arguments: inside quotes what the
// shell or JSON cannot take is mended (no-break and other unusual spaces, zero width spaces,
// typographic quotes that the straight quote replaces as text), prose punctuation stays.
INSTANTIATE_TEST_SUITE_P(
    QuotedArguments, CommandFix,
    ::testing::Values(
        FixCase{"git_message_with_no_break_spaces", u"git commit -m \"Fix\u00A0login\u00A0redirect\""_s,
                fixed(u"git commit -m \"Fix login redirect\""_s, {u"Replaced 2 invisible characters"_s})},
        FixCase{"git_message_in_curly_quotes_with_a_narrow_space", u"$ git commit -am \u201CWIP:\u202Fparser\u201D"_s,
                fixed(u"git commit -am \"WIP: parser\""_s,
                      {u"Removed 1 prompt"_s, u"Straightened 2 curly quotes"_s, u"Replaced 1 invisible character"_s})},
        FixCase{"git_message_keeps_apostrophes_in_words", u"git commit -m \"Don\u2019t drop the user\u2019s session\""_s,
                std::nullopt},
        FixCase{"git_message_quoting_a_name", u"git commit -m \"Rename \u2018master\u2019 to main\""_s,
                fixed(u"git commit -m \"Rename 'master' to main\""_s, {u"Straightened 2 curly quotes"_s})},
        FixCase{"docker_environment_values",
                u"docker run --rm -e \"GREETING=Hello\u2009world\" -e 'FLAGS=\u201C--fast\u201D' alpine env"_s,
                fixed(u"docker run --rm -e \"GREETING=Hello world\" -e 'FLAGS=\"--fast\"' alpine env"_s,
                      {u"Straightened 2 curly quotes"_s, u"Replaced 1 invisible character"_s})},
        FixCase{"docker_exec_shell_command", u"docker exec -it web sh -c \"ls\u00A0-la /srv\""_s,
                fixed(u"docker exec -it web sh -c \"ls -la /srv\""_s, {u"Replaced 1 invisible character"_s})},
        FixCase{"curl_json_in_single_quotes",
                u"curl -X POST https://api.example.com/users -H 'Content-Type: application/json' --data '{\u201Cname\u201D: \u201Ctest\u201D}'"_s,
                fixed(u"curl -X POST https://api.example.com/users -H 'Content-Type: application/json' --data '{\"name\": \"test\"}'"_s,
                      {u"Straightened 4 curly quotes"_s})},
        FixCase{"curl_json_with_every_quote_curled", u"curl --data \u2018{\u201Cname\u201D:\u00A0\u201Ctest\u201D}\u2019 localhost:8080"_s,
                fixed(u"curl --data '{\"name\": \"test\"}' localhost:8080"_s,
                      {u"Straightened 6 curly quotes"_s, u"Replaced 1 invisible character"_s})},
        FixCase{"curl_json_with_a_zero_width_space", u"curl -d '{\"id\":\u200B7}' localhost"_s,
                fixed(u"curl -d '{\"id\":7}' localhost"_s, {u"Replaced 1 invisible character"_s})},
        FixCase{"curl_escaped_json_in_double_quotes", u"curl -d \"{\\\u201Cid\\\u201D: 7}\" localhost"_s,
                fixed(u"curl -d \"{\\\"id\\\": 7}\" localhost"_s, {u"Straightened 2 curly quotes"_s})},
        FixCase{"kubectl_patch_json", u"kubectl patch deploy web -p '{\u201Cspec\u201D:{\u201Creplicas\u201D:3}}'"_s,
                fixed(u"kubectl patch deploy web -p '{\"spec\":{\"replicas\":3}}'"_s, {u"Straightened 4 curly quotes"_s})},
        FixCase{"sh_c_with_a_quoted_word", u"sh -c 'echo \u201Cready\u201D'"_s,
                fixed(u"sh -c 'echo \"ready\"'"_s, {u"Straightened 2 curly quotes"_s})},
        FixCase{"bash_c_with_every_quote_curled", u"bash -c \u2018echo \u201Cready\u201D && exit\u2019"_s,
                fixed(u"bash -c 'echo \"ready\" && exit'"_s, {u"Straightened 4 curly quotes"_s})},
        FixCase{"echo_keeps_prose_dashes_and_ellipses", u"echo \"Build done \u2014 pages 5\u20137 next\u2026\""_s, std::nullopt},
        FixCase{"echo_prose_dash_after_a_no_break_space", u"echo \"Deploy\u00A0\u2014 done\""_s,
                fixed(u"echo \"Deploy \u2014 done\""_s, {u"Replaced 1 invisible character"_s})},
        FixCase{"single_quotes_inside_single_quotes_stay", u"echo 'it\u2019s \u2018fine\u2019'"_s, std::nullopt},
        FixCase{"soft_hyphen_in_a_quoted_word_stays", u"echo \"hyphen\u00ADation\""_s, std::nullopt}),
    RowName());

// Both limits are checked on each side of the boundary: the largest accepted input and the one
// just above it.
TEST(CommandFixerTest, Limits)
{
    // One copy is 7 characters, so 31 copies make only 217. The refusal therefore comes from the
    // number of lines and not from the length limit tested below.
    const QString line = u"ls \u201Cx\u201D\n"_s;
    EXPECT_TRUE(CommandFixer{}.fix(line.repeated(30)).has_value());
    EXPECT_FALSE(CommandFixer{}.fix(line.repeated(31)).has_value());
    // This start is 6 characters long, so 3994 letters fill it up to exactly 4000. The repair
    // turns the ellipsis into three dots and makes the text 2 characters longer, so the limit has
    // to be measured on the copied text, not on the repaired one.
    const QString command = u"echo \u2026"_s;
    EXPECT_TRUE(CommandFixer{}.fix(command + QString(4000 - command.size(), u'a')).has_value());
    EXPECT_FALSE(CommandFixer{}.fix(command + QString(4001 - command.size(), u'a')).has_value());
}

// The length covers the indentation, the sign and the space after it, which is the part to cut off
// to reach the command: 2 + 1 + 1 = 4 for the first input.
TEST(CommandFixerTest, PromptLength)
{
    EXPECT_EQ(CommandFixer::promptLength(u"  $ ls"_s), 4);
    EXPECT_EQ(CommandFixer::promptLength(u"% ls"_s), 2);
    // Without a space after it the dollar sign is no prompt; otherwise a line that starts with a
    // variable such as $HOME would lose its first character.
    EXPECT_EQ(CommandFixer::promptLength(u"$ls"_s), 0);
    EXPECT_EQ(CommandFixer::promptLength(u"ls $ x"_s), 0);
}

// The counts notice an entry that was added or lost, but not one swapped for another. Whoever
// changes a table on purpose has to update its number here.
TEST(CommandFixerTest, TablesHoldTheirEntries)
{
    EXPECT_EQ(CommandFixer::commands().size(), 119);
    // The row every_typographic_quote uses 12 different marks in 14 places, so a new mark belongs
    // in that row as well as in this count.
    EXPECT_EQ(CommandFixer::quotes().size(), 12);
    EXPECT_EQ(CommandFixer::spaces().size(), 5);
    EXPECT_EQ(CommandFixer::invisible().size(), 6);
}

} // namespace
