/*
 * Checks how recognised lines of text become a file name, and whether ShotEngine can use that name
 * on disk. The larger sets of cases are tables: a struct holds one case, a TEST_P body runs it,
 * and the struct's name field becomes the test's suffix, so it has to be unique within its table
 * and made of letters, digits and underscores. Together they follow the text from words through
 * isMeaningful and heuristicTitle to suggest, and from there to candidateName and isUsableName.
 * The tests share no changing state, just the fixed march7 and small builders for lines and
 * options.
 */
#include "Namer.h"
#include "QtPrinters.h"
#include "ShotEngine.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Lines built without sizes all get height 0.05 and top 0.1, so they tie in prominence and their
// order in the list decides. The text height is not given here; sized() below sets it.
TextLine line(const char *text, double height = 0.05, double top = 0.1)
{
    return TextLine{QString::fromUtf8(text), height, top};
}

// Both additions are off by default, so a case that passes plain options() sees the title alone.
// Fields of NamingOptions not set here keep their own defaults.
NamingOptions options(bool app = false, bool date = false, NamingOptions::Style style = NamingOptions::Style::Hyphens)
{
    NamingOptions o;
    o.includeApp = app;
    o.includeDate = date;
    o.style = style;
    return o;
}

// The moment handed to suggest as the time of the shot; with the date on, names end in 2025-03-07.
const QDateTime march7 = QDateTime(QDate(2025, 3, 7), QTime(12, 0));

struct SuggestCase
{
    const char *name;
    std::vector<TextLine> lines;
    // The program in front when the shot was made; nullopt when it is not known.
    std::optional<QString> app;
    NamingOptions options;
    // nullopt means that suggest must give no name at all, which is different from an empty one.
    std::optional<QString> expected;
};
class NamerSuggest : public ::testing::TestWithParam<SuggestCase> {};
TEST_P(NamerSuggest, MakesTheName)
{
    // The two results must agree on whether there is a name before the names are compared; ASSERT
    // ends the test there, so the dereference of expected below can't reach an empty optional.
    const auto suggestion = Namer::suggest(GetParam().lines, GetParam().app, march7, GetParam().options);
    ASSERT_EQ(suggestion.has_value(), GetParam().expected.has_value());
    if (suggestion) {
        EXPECT_EQ(suggestion->name, *GetParam().expected);
        EXPECT_EQ(suggestion->method, NamingMethod::Text);
    }
}
// A title stops at six words: ten_words loses "seven" to "ten", and in sixth_word_the the small
// word counts as the sixth and stays at the end. Height outranks place: the line of 0.06 at top
// 0.9 comes before the one of 0.03 at top 0. The app is not put in front when the title begins
// with it already, and app and date alone make no name, as nothing_meaningful and no_lines show
// with both turned on.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamerSuggest,
    ::testing::Values(
        SuggestCase{"hyphens", {line("Quarterly Budget Review")}, std::nullopt, options(), u"quarterly-budget-review"_s},
        SuggestCase{"title_case", {line("Quarterly Budget Review")}, std::nullopt,
                    options(false, false, NamingOptions::Style::TitleCase), u"Quarterly Budget Review"_s},
        SuggestCase{"app_prefix", {line("Quarterly Budget Review")}, u"Numbers"_s, options(true), u"numbers-quarterly-budget-review"_s},
        SuggestCase{"app_and_date", {line("Quarterly Budget Review")}, u"Numbers"_s, options(true, true),
                    u"numbers-quarterly-budget-review-2025-03-07"_s},
        SuggestCase{"no_second_prefix", {line("Numbers Budget")}, u"Numbers"_s, options(true), u"numbers-budget"_s},
        SuggestCase{"page_of", {line("Page 2 of 14")}, std::nullopt, options(), u"page"_s},
        SuggestCase{"nothing_meaningful", {line("10:45 Meeting notes"), line("Sign in"), line("x@y.z")}, u"Mail"_s,
                    options(true, true), std::nullopt},
        SuggestCase{"no_lines", {}, u"Mail"_s, options(true, true), std::nullopt},
        SuggestCase{"ten_words", {line("one two three four five six seven eight nine ten")}, std::nullopt, options(),
                    u"one-two-three-four-five-six"_s},
        SuggestCase{"sixth_word_the", {line("alpha beta gamma delta epsilon the zeta")}, std::nullopt, options(),
                    u"alpha-beta-gamma-delta-epsilon-the"_s},
        SuggestCase{"tall_line_below_wins", {line("Short heading", 0.03, 0.0), line("Big Title", 0.06, 0.9)}, std::nullopt,
                    options(), u"big-title-short-heading"_s},
        SuggestCase{"german", {line("Größe der Übersicht")}, std::nullopt, options(), u"größe-der-übersicht"_s},
        SuggestCase{"cyrillic", {line("Отчёт за квартал")}, std::nullopt, options(), u"отчёт-за-квартал"_s},
        SuggestCase{"japanese_one_word", {line("会議の議事録")}, std::nullopt, options(), u"会議の議事録"_s}),
    [](const auto &info) { return std::string(info.param.name); });

struct MeaningCase
{
    const char *name;
    const char *text;
    // True when the line says something about the content, false when it is a clock, an address, a
    // menu or another part of the interface.
    bool meaningful;
};
class NamerMeaning : public ::testing::TestWithParam<MeaningCase> {};
TEST_P(NamerMeaning, TellsContentFromChrome)
{
    // isMeaningful takes the raw text beside its words because splitting loses signs that matter:
    // the "@" of a mail address and the ":" of a clock are in the text but not in the words.
    const QString text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(Namer::isMeaningful(text, Namer::words(text)), GetParam().meaningful);
}
// The cases come in pairs that mark the borders. A clock at the start rules "10:45 Meeting notes"
// out, while one at the end of "Standup moved to 9:30" does no harm; "Fri 18 Dec 00:36" also ends
// in a clock, but nothing except a date stands before it. One interface word beside real content
// is fine, as in "Save the whales", but a line made of such words is not. Menus count in several
// languages, also when the reader dropped an accent, as in "Fenetre".
INSTANTIATE_TEST_SUITE_P(
    Cases, NamerMeaning,
    ::testing::Values(MeaningCase{"page_of_exactly_half", "Page 2 of 14", true},
                      MeaningCase{"clock_first", "10:45 Meeting notes", false},
                      MeaningCase{"clock_after_punctuation", "(9.41) Standup", false},
                      MeaningCase{"interface_words_only", "Sign in", false},
                      MeaningCase{"mail_address", "ann@example.org", false},
                      MeaningCase{"www", "Visit www.example", false},
                      MeaningCase{"http", "HTTPS Everywhere", false},
                      MeaningCase{"bare_domain", "Hosted on quillo.dev today", false},
                      MeaningCase{"too_short", " ab ", false},
                      MeaningCase{"numbers_and_symbols", "12345 - 678", false},
                      MeaningCase{"emoji_only", "🙂🙂🙂🙂", false},
                      MeaningCase{"plain_heading", "Release notes", true},
                      MeaningCase{"menu_bar", "File Edit View Insert Format Styles Table Form Tools Window Help", false},
                      MeaningCase{"menu_bar_read_without_accents", "Fichier Edition Affichage Insertion Outils Fenetre Aide", false},
                      MeaningCase{"spanish_menu", "Archivo Editar Ver Insertar Formato Herramientas Ventana Ayuda", false},
                      MeaningCase{"italian_menu", "File Modifica Visualizza Inserisci Formato Strumenti Finestra Aiuto", false},
                      MeaningCase{"half_interface_is_content", "Save the whales", true},
                      MeaningCase{"panel_clock", "Fri 18 Dec 00:36", false},
                      MeaningCase{"clock_inside_content", "Standup moved to 9:30", true}),
    [](const auto &info) { return std::string(info.param.name); });

// Gives a line whose box is 1.4 times as tall as its letters, so text of 0.012 sits in a box of
// 0.0168. Cases that need a box out of step with its text build the TextLine themselves.
TextLine sized(const char *text, double textHeight, double top)
{
    return TextLine{QString::fromUtf8(text), textHeight * 1.4, top, textHeight};
}

// Screens of programs as the reader gives them, and the titles a person would give them.
struct ScreenCase
{
    const char *name;
    std::vector<TextLine> lines;
    std::optional<QString> app;
    // The title as separate lower-case words, before a style joins them or an app and a date are
    // added.
    QStringList title;
};
class NamerScreen : public ::testing::TestWithParam<ScreenCase> {};
// Calls heuristicTitle directly, so options and date play no part and a failure points at the
// choice of line or words.
TEST_P(NamerScreen, TitlesTheScreenByItsHeading)
{
    EXPECT_EQ(Namer::heuristicTitle(GetParam().lines, GetParam().app), GetParam().title);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, NamerScreen,
    ::testing::Values(
        // A window's own menu bar sits at the top with text as tall as the rest.
        ScreenCase{"menu_bar_english",
                   {sized("File Edit View Terminal Tabs Help", 0.012, 0.02), sized("Build finished in 12 seconds", 0.012, 0.3)},
                   std::nullopt, {u"build"_s, u"finished"_s, u"seconds"_s}},
        ScreenCase{"menu_bar_french",
                   {sized("Fichier Édition Rechercher Affichage Document Aide", 0.012, 0.02),
                    sized("Recette de la tarte aux pommes", 0.012, 0.05)},
                   std::nullopt, {u"recette"_s, u"de"_s, u"la"_s, u"tarte"_s, u"aux"_s, u"pommes"_s}},
        ScreenCase{"menu_bar_german_calc",
                   {sized("Datei Bearbeiten Ansicht Einfügen Format Vorlagen Tabelle Daten Extras Fenster Hilfe", 0.012, 0.02),
                    sized("Inventur Lager Nord", 0.012, 0.2)},
                   std::nullopt, {u"inventur"_s, u"lager"_s, u"nord"_s}},
        // Interface words of a winning line stay out of the name.
        ScreenCase{"interface_words_left_out", {sized("Save Quarterly Budget Review", 0.03, 0.1)}, std::nullopt,
                   {u"quarterly"_s, u"budget"_s, u"review"_s}},
        // Letters, not boxes: the heading's text is the tallest even though an icon made the
        // byline's box taller.
        ScreenCase{"icon_grown_box",
                   {TextLine{u"By Maya Reyes 8 min read"_s, 0.06, 0.2, 0.012}, sized("How Tide Pools Survive", 0.03, 0.12)},
                   std::nullopt, {u"how"_s, u"tide"_s, u"pools"_s, u"survive"_s}},
        // A sheet's title above its column headers of the same size wins by its place.
        ScreenCase{"sheet_title_over_header_row",
                   {sized("Category January February March Total", 0.012, 0.22), sized("Household Budget 2026", 0.013, 0.2)},
                   std::nullopt, {u"household"_s, u"budget"_s, u"2026"_s}},
        // Paths give the file's name, and a window title's " - App" ending goes.
        ScreenCase{"window_title_path",
                   {sized("/home/ada/notes/garden-plan.txt - Mousepad", 0.012, 0.02)}, u"Mousepad"_s,
                   {u"garden"_s, u"plan"_s}},
        ScreenCase{"app_name_alone", {sized("Mousepad", 0.02, 0.0), sized("Spring garden plan", 0.012, 0.1)}, u"Mousepad"_s,
                   {u"spring"_s, u"garden"_s, u"plan"_s}},
        // A panel clock beside a taskbar button, and a clock with its date alone.
        ScreenCase{"clock_and_date",
                   {sized("Fri 18 Dec 00:36", 0.014, 0.0), sized("Mi., 3. Juni 14:05", 0.014, 0.0),
                    sized("Minutes of the Board Meeting", 0.012, 0.2)},
                   std::nullopt, {u"minutes"_s, u"of"_s, u"the"_s, u"board"_s, u"meeting"_s}},
        // Terminals: the last command at a prompt, never user@host or the cursor.
        ScreenCase{"terminal_command",
                   {sized("ada@thinkpad:~$ cat ~/notes/shopping-list.txt", 0.012, 0.04),
                    sized("Shopping list for Saturday", 0.012, 0.06), sized("ada@thinkpad:~$ J", 0.012, 0.2)},
                   u"XTerm"_s, {u"cat"_s, u"shopping"_s, u"list"_s}},
        ScreenCase{"terminal_command_path_prompt",
                   {sized("ada@thinkpad: ~/projects/invoice-tool$ git status", 0.012, 0.0),
                    sized("On branch main", 0.012, 0.03)},
                   u"GNOME Terminal"_s, {u"git"_s, u"status"_s}},
        ScreenCase{"terminal_options_and_globs",
                   {sized("[ada@fedora ~]$ du -sh ~/Downloads/*", 0.012, 0.0), sized("4.9M /home/ada/Downloads/photos", 0.012, 0.02)},
                   u"Konsole"_s, {u"du"_s, u"downloads"_s}},
        // The prompt's user@host lost and its "~" read as "-": the prompt still ends at the "$".
        ScreenCase{"terminal_prompt_read_badly",
                   {sized("total 44", 0.012, 0.02), sized(":-$ ls -l ~/projects/thesis", 0.012, 0.0)},
                   u"XTerm"_s, {u"ls"_s, u"thesis"_s}},
        ScreenCase{"terminal_no_command",
                   {sized("ada@thinkpad:~$", 0.012, 0.5), sized("Weather report for Lisbon", 0.012, 0.1)}, u"XTerm"_s,
                   {u"weather"_s, u"report"_s, u"for"_s, u"lisbon"_s}},
        // A dialog's message quoting a file: the file's name is the title, however far in.
        ScreenCase{"dialog_quoted_file",
                   {sized("Do you want to save the changes to the document", 0.012, 0.40),
                    sized("“Quarterly Supplier Review.odt” before closing?", 0.012, 0.42)},
                   u"LibreOffice Writer"_s, {u"quarterly"_s, u"supplier"_s, u"review"_s}},
        ScreenCase{"dialog_german_quotes",
                   {sized("Soll der Ordner „Steuererklärung 2025“ mit allen 37 Dateien wirklich gelöscht werden?", 0.012, 0.3)},
                   std::nullopt, {u"steuererklärung"_s, u"2025"_s}},
        // A short heading with quotes is a heading.
        ScreenCase{"short_quoted_heading", {sized("Review of “Dune”", 0.03, 0.1)}, std::nullopt, {u"review"_s, u"of"_s, u"dune"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

// Punctuation splits words, so "3.5" gives two, but an apostrophe, straight or curly, is dropped
// without a split. A combining accent stays with its letter and is not composed into one
// character: "cafe" with U+0301 comes back as it went in.
TEST(Namer, WordsKeepLettersOfAnyScriptAndDropApostrophes)
{
    EXPECT_EQ(Namer::words(u"Q3-Report (final).pdf"), (QStringList{u"q3"_s, u"report"_s, u"final"_s, u"pdf"_s}));
    EXPECT_EQ(Namer::words(u"3.5"), (QStringList{u"3"_s, u"5"_s}));
    EXPECT_EQ(Namer::words(u"Don't Won’t"), (QStringList{u"dont"_s, u"wont"_s}));
    EXPECT_EQ(Namer::words(u"Cafe\u0301 Ölçü"), (QStringList{u"cafe\u0301"_s, u"ölçü"_s}));
}

TEST(Namer, HeuristicSkipsShortNumbersAndWordsOfEarlierLines)
{
    // The heights fall from 0.08 to 0.02, so the lines are used in the order written although each
    // stands lower on the screen.
    const std::vector<TextLine> lines{line("Invoice 14", 0.08, 0.0), line("Invoice details", 0.04, 0.5),
                                      line("Total amount", 0.02, 0.9)};
    // The first line gives "invoice" and loses 14. The second adds just "details", as "invoice" is
    // there already. Two words are not yet enough, so the third line is added whole and makes
    // four.
    EXPECT_EQ(Namer::heuristicTitle(lines), (QStringList{u"invoice"_s, u"details"_s, u"total"_s, u"amount"_s}));
    // A line is taken whole, so the title can pass three words; long numbers stay.
    EXPECT_EQ(Namer::heuristicTitle({line("Invoice 14 of 2024")}), (QStringList{u"invoice"_s, u"of"_s, u"2024"_s}));
}

// Both lines have the same height and top, so the sort has to be stable: an unstable one could put
// "first" in front. The second "thing" is dropped as a repeat.
TEST(Namer, EqualProminenceKeepsTheRecognizersOrder)
{
    const std::vector<TextLine> lines{line("Second Thing"), line("First Thing")};
    EXPECT_EQ(Namer::heuristicTitle(lines), (QStringList{u"second"_s, u"thing"_s, u"first"_s}));
}

// The four words have 20, 14, 28 and 6 letters and three hyphens between them, 71 characters. The
// date adds 11, which makes 82, so the cut at 80 takes the day and leaves the name ending in a
// hyphen.
TEST(Namer, NamesAreCutAtEightyCharactersEvenInsideTheDate)
{
    const auto suggestion = Namer::suggest({line("Supercalifragilistic Expialidocious Antidisestablishmentarianism Report")},
                                           std::nullopt, march7, options(false, true));
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->name.size(), 80);
    EXPECT_TRUE(suggestion->name.startsWith(u"supercalifragilistic-expialidocious-"_s));
    EXPECT_TRUE(suggestion->name.endsWith(u"-report-2025-03-"_s)) << suggestion->name.toStdString();
}

// The first letter gets the full upper-case mapping, which can be longer than one character: "ß"
// becomes "SS", giving "SSig". The digraph U+01C6 becomes its upper-case form U+01C4, not the
// separate title-case form U+01C5. The rest of each word is left as it is.
TEST(Namer, TitleCaseUsesTheFullUpperCaseMappingOfTheFirstCharacter)
{
    EXPECT_EQ(Namer::format({u"straße"_s, u"ǆungla"_s}, NamingOptions::Style::TitleCase), u"Straße Ǆungla"_s);
    EXPECT_EQ(Namer::format({u"ßig"_s}, NamingOptions::Style::TitleCase), u"SSig"_s);
}

// Whatever the text, a name holds only letters, numbers, the separator and the date's hyphens,
// and the file name made of it fits 255 bytes with any extension and counter.
struct PropertyCase
{
    const char *name;
    QString text;
};
class NamerProperty : public ::testing::TestWithParam<PropertyCase> {};
TEST_P(NamerProperty, NamesAreSafeFileNamesThatFit)
{
    for (const auto style : {NamingOptions::Style::Hyphens, NamingOptions::Style::TitleCase}) {
        // The app's name has a colon, a space and a slash in it, so the prefix is put to the same
        // test as the title.
        const auto suggestion = Namer::suggest({TextLine{GetParam().text, 0.05, 0.1}}, u"Web: Browser/2"_s, march7,
                                               options(true, true, style));
        ASSERT_TRUE(suggestion);
        const QString separator = NamingOptions::separator(style);
        // Goes by code point, not by QChar: a character of CJK Extension B is a surrogate pair in
        // a QString, and neither half alone counts as a letter.
        for (const char32_t c : suggestion->name.toUcs4()) {
            // Marks are allowed beside letters because scripts with combining accents need them.
            // The hyphen is allowed in both styles, since the date keeps its hyphens when the
            // separator is a space.
            const bool allowed = QChar::isLetterOrNumber(c) || QChar::isMark(c) || QString::fromUcs4(&c, 1) == separator || c == U'-';
            EXPECT_TRUE(allowed) << "U+" << std::hex << unsigned(c);
        }
        for (const QString &ext : {u"png"_s, u"jpeg"_s, QString()}) {
            // Number 1 adds nothing to the name, 2 adds the shortest counter, and 1234567 takes
            // seven digits from the room left for the title.
            for (const int n : {1, 2, 1234567}) {
                const QString file = ShotEngine::candidateName(suggestion->name, n, separator, ext);
                EXPECT_TRUE(ShotEngine::isUsableName(file)) << file.toStdString();
                // The limit counts bytes, not characters: a Hangul jamo takes three bytes in
                // UTF-8, so 80 of them fill 240 before the counter and the extension.
                EXPECT_LE(file.toUtf8().size(), 255);
                EXPECT_TRUE(file.endsWith(ext));
            }
        }
    }
}
// The last three texts are far too long in bytes: 80 Extension B characters of 4 bytes make 320,
// 60 letters with three accents each make 420, and 270 jamo make 810. Each stresses a different
// cut, through a surrogate pair, between a letter and its accents, and inside a syllable.
INSTANTIATE_TEST_SUITE_P(
    Scripts, NamerProperty,
    ::testing::Values(PropertyCase{"ascii_with_punctuation", u"Report: Q3/Q4 (draft) — final.v2 \\ notes"_s},
                      PropertyCase{"cjk_extension_b", QString::fromUcs4(U"\U00020000\U0002A6D6", 2).repeated(40)},
                      PropertyCase{"combining_marks", u"a\u0301\u0302\u0303"_s.repeated(60)},
                      PropertyCase{"hangul_jamo", u"\u1100\u1161\u11A8"_s.repeated(90)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ShotEngineNames, CandidatesAreCutAtCharacterBoundariesToFit)
{
    const QString grapheme = u"e\u0301"_s; // 3 bytes
    // 300 bytes. "-12.png" needs 7 of the 255, which leaves 248, room for 82 whole graphemes of 3
    // bytes. The check of the ending fails if the cut parts the last "e" from its accent.
    const QString base = grapheme.repeated(100);
    const QString name = ShotEngine::candidateName(base, 12, u"-"_s, u"png"_s);
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.endsWith(u"e\u0301-12.png"_s)) << name.toStdString();
    EXPECT_EQ(ShotEngine::candidateName(u"budget review"_s, 3, u" "_s, u"png"_s), u"budget review 3.png"_s);
    EXPECT_EQ(ShotEngine::candidateName(u"notes"_s, 1, u"-"_s, QString()), u"notes"_s);
    // An extension longer than the whole limit leaves no room for a name; the answer is then an
    // empty string, not a shortened extension.
    EXPECT_EQ(ShotEngine::candidateName(u"notes"_s, 1, u"-"_s, QString(260, u'p')), QString());
}

struct UsableCase
{
    const char *name;
    QString fileName;
    bool usable;
};
class UsableNames : public ::testing::TestWithParam<UsableCase> {};
TEST_P(UsableNames, OnlyPlainNamesAreUsed)
{
    EXPECT_EQ(ShotEngine::isUsableName(GetParam().fileName), GetParam().usable);
}
// The limit is 255 bytes, so 256 letters are one too many. The _s literal knows its length, so the
// string with the NUL in it reaches isUsableName whole instead of ending at "a". A leading dot
// would hide the file, and a leading hyphen could be read as an option by command-line tools.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsableNames,
    ::testing::Values(UsableCase{"plain", u"notes.png"_s, true}, UsableCase{"empty", QString(), false},
                      UsableCase{"dot", u"."_s, false}, UsableCase{"dot_dot", u".."_s, false},
                      UsableCase{"hidden", u".notes.png"_s, false}, UsableCase{"option_like", u"-rf.png"_s, false},
                      UsableCase{"slash", u"../../etc/passwd"_s, false}, UsableCase{"nul", u"a\0b.png"_s, false},
                      UsableCase{"too_long", QString(256, u'a'), false}),
    [](const auto &info) { return std::string(info.param.name); });

// "/home/anna" begins with the characters of "/home/ann" but is another folder, so a plain prefix
// test would shorten it wrongly. A slash at the end of the home makes no difference.
TEST(ShotEngineNames, DisplayFolderShortensTheHomeByWholeComponents)
{
    EXPECT_EQ(ShotEngine::displayPath(u"/home/ann/Pictures/Screenshots"_s, u"/home/ann"_s), u"~/Pictures/Screenshots"_s);
    EXPECT_EQ(ShotEngine::displayPath(u"/home/anna/Shots"_s, u"/home/ann"_s), u"/home/anna/Shots"_s);
    EXPECT_EQ(ShotEngine::displayPath(u"/home/ann"_s, u"/home/ann/"_s), u"~"_s);
    EXPECT_EQ(ShotEngine::displayPath(u"/srv/shots"_s, u"/home/ann"_s), u"/srv/shots"_s);
}

}
