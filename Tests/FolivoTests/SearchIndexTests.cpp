/*
 * Checks the search index from text folding and query splitting up to ranked hits. Small helpers
 * build decks in memory with dates counted back from one fixed moment, so recency scores are
 * repeatable. Tables pin down folding, tokens and field weights, and single tests cover covers,
 * deck names, ties, limits and kinds. Larger generated libraries are then compared with a plain
 * search written out here, which restates the scoring rules and must change along with them. The
 * last test checks that an index built from an earlier one equals a fresh one.
 */
#include "SearchIndex.h"
#include "SearchText.h"
#include "QtPrinters.h"

#include <QTimeZone>

#include <map>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Passed to every search in place of the real clock, so that a deck's age and its score never
// depend on when the tests run.
const QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

SlideRecord slide(qint64 number, QString title, QString body = {}, QString notes = {}, QString imageText = {},
                  bool skipped = false)
{
    return {number, std::move(title), std::move(body), std::move(notes), std::move(imageText), skipped, false};
}

// A negative daysOld dates the deck in the future: -3 adds 259,200,000 ms to now. The id comes
// from the path, so two decks given the same path would share one id and their refs could not be
// told apart.
DeckRecord deck(const QString &path, std::vector<SlideRecord> slides, double daysOld = 0,
                DeckKind kind = DeckKind::powerpoint)
{
    DeckRecord d;
    d.path = path;
    d.id = DeckRecord::idFor(path);
    d.kind = kind;
    d.modified = now.addMSecs(qint64(-daysOld * 86400000.0));
    d.slides = std::move(slides);
    return d;
}

SlideRef ref(const DeckRecord &d, qint64 number)
{
    return {d.id, number};
}

} // namespace

struct FoldCase
{
    // Becomes the last part of the test's name, so it must be unique in its table and hold just
    // ASCII letters, digits and underscores. The other tables follow the same rule.
    const char *name;
    QString text;
    QString folded;
};
class FoldingTable : public ::testing::TestWithParam<FoldCase>
{
};
TEST_P(FoldingTable, FoldsCaseDiacriticsAndWidth)
{
    EXPECT_EQ(SearchText::folded(GetParam().text), GetParam().folded);
}
// Latin letters lose their marks but kana keep their voicing. Half-width U+FF84 U+FF9E first
// widens to U+30C8 U+3099 and must end as the single U+30C9, not as the unvoiced U+30C8. The
// Polish row keeps U+0142, since that letter has no decomposition into a base and a mark, while
// the accented o and z beside it become plain.
INSTANTIATE_TEST_SUITE_P(Cases, FoldingTable,
    ::testing::Values(FoldCase{"ascii_case", u"PLAN Plan"_s, u"plan plan"_s},
                      FoldCase{"precomposed_accent", u"Caf\u00e9"_s, u"cafe"_s},
                      FoldCase{"decomposed_accent", u"Cafe\u0301"_s, u"cafe"_s},
                      FoldCase{"full_width", u"\uff31\uff13 \uff50\uff4c\uff41\uff4e"_s, u"q3 plan"_s},
                      FoldCase{"sharp_s_full_fold", u"Stra\u00dfe"_s, u"strasse"_s},
                      FoldCase{"greek_final_sigma", u"\u039f\u03a3"_s, u"\u03bf\u03c3"_s},
                      FoldCase{"half_width_katakana", u"\uff76"_s, u"\u30ab"_s},
                      FoldCase{"white_space_kept", u"a  \nB"_s, u"a  \nb"_s},
                      FoldCase{"latin_mixed_marks", u"\u00c5ngstr\u00f6m Na\u00efve \u0141\u00f3d\u017a"_s, u"angstrom naive \u0142odz"_s},
                      FoldCase{"sharp_s_capital", u"STRA\u1e9eE Gr\u00fc\u00dfe"_s, u"strasse grusse"_s},
                      FoldCase{"full_width_katakana_voicing_kept", u"\u30ed\u30fc\u30c9\u30de\u30c3\u30d7"_s, u"\u30ed\u30fc\u30c9\u30de\u30c3\u30d7"_s},
                      FoldCase{"half_width_katakana_voicing_composed", u"\uff9b\uff70\uff84\uff9e\uff8f\uff6f\uff8c\uff9f"_s, u"\u30ed\u30fc\u30c9\u30de\u30c3\u30d7"_s},
                      FoldCase{"decomposed_kana_composed", u"\u30c8\u3099\u304b\u3099"_s, u"\u30c9\u304c"_s},
                      FoldCase{"hiragana_semi_voiced", u"\u3071\u3074"_s, u"\u3071\u3074"_s},
                      FoldCase{"unvoiced_stays_unvoiced", u"\u30c8 \uff84"_s, u"\u30c8 \u30c8"_s},
                      FoldCase{"full_width_latin_and_digits", u"\uff32\uff4f\uff41\uff44\uff4d\uff41\uff50\uff12\uff10\uff12\uff16"_s, u"roadmap2026"_s},
                      FoldCase{"astral_kept_between_width_forms_and_marks", u"x\U0001F4C8\uff21e\u0301\U0001D400\uff62y"_s, u"x\U0001F4C8ae\U0001D400\u300cy"_s},
                      FoldCase{"half_width_punctuation_and_kanji", u"\u5e74\u5ea6\uff62\u8a08\u753b\uff63"_s, u"\u5e74\u5ea6\u300c\u8a08\u753b\u300d"_s}),
    [](const auto &info) { return std::string(info.param.name); });

struct TokenCase
{
    const char *name;
    QString query;
    QStringList tokens;
};
class TokensTable : public ::testing::TestWithParam<TokenCase>
{
};
TEST_P(TokensTable, SplitsWordsAndPhrases)
{
    EXPECT_EQ(SearchIndex::tokens(GetParam().query), GetParam().tokens);
}
// A straight quote ends the word before it and starts or closes a phrase, so a"b c"d gives three
// tokens. Space inside a phrase shrinks to one, words are folded, and a repeated word stays twice,
// which matters because each token adds to the score.
INSTANTIATE_TEST_SUITE_P(Cases, TokensTable,
    ::testing::Values(TokenCase{"phrase_between_words", u"revenue \"Q3  plan\" Café"_s, {u"revenue"_s, u"q3 plan"_s, u"cafe"_s}},
                      TokenCase{"unclosed_quote", u"say \"hello"_s, {u"say"_s, u"hello"_s}},
                      TokenCase{"only_space", u" \t\u00a0\n"_s, {}},
                      TokenCase{"empty_quotes", u"\"\""_s, {}},
                      TokenCase{"typographic_quotes_are_letters", u"\u201cq3\u201d"_s, {u"\u201cq3\u201d"_s}},
                      TokenCase{"repeated_word", u"plan plan"_s, {u"plan"_s, u"plan"_s}},
                      TokenCase{"quote_glued_to_word", u"a\"b c\"d"_s, {u"a"_s, u"b c"_s, u"d"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SearchIndex, EmptyIndexFindsNothing)
{
    const SearchIndex index(std::vector<DeckRecord>{});
    EXPECT_TRUE(index.search(u"plan"_s, std::nullopt, 400, now).empty());
    EXPECT_TRUE(index.search({}, std::nullopt, 400, now).empty());
}

TEST(SearchIndex, RowsCoversAndRecentOrder)
{
    // The empty deck is as new as the newest one but has no slide to show, so it is missing from
    // the recent list and adds no row: 0 + 2 + 2 + 1 = 5. A deck with all slides skipped falls
    // back to its first slide, while the other deck shows slide 2, its first that isn't skipped.
    const DeckRecord empty = deck(u"/d/Empty.pptx"_s, {});
    const DeckRecord allSkipped = deck(u"/d/Skipped.pptx"_s, {slide(1, u"a"_s, {}, {}, {}, true), slide(2, u"b"_s, {}, {}, {}, true)}, 1);
    const DeckRecord firstSkipped = deck(u"/d/Later.pptx"_s, {slide(1, u"a"_s, {}, {}, {}, true), slide(2, u"b"_s)}, 1);
    const DeckRecord newest = deck(u"/d/New.pptx"_s, {slide(1, u"x"_s)}, 0);
    const SearchIndex index({empty, allSkipped, firstSkipped, newest});
    EXPECT_EQ(index.rowCount(), 5);
    // Equal dates keep the order given.
    EXPECT_EQ(index.recent(), (std::vector{ref(newest, 1), ref(allSkipped, 1), ref(firstSkipped, 2)}));
}

TEST(SearchIndex, MatchesAcrossCaseDiacriticsAndWidth)
{
    // Each slide differs from its query in one way: case, accent or width. Both sides are folded,
    // so the accented title is found by plain capitals too.
    const DeckRecord d = deck(u"/d/Deck.pptx"_s, {slide(1, u"PLAN"_s), slide(2, u"caf\u00e9 menu"_s), slide(3, u"\uff31\uff13"_s)});
    const SearchIndex index({d});
    EXPECT_EQ(index.search(u"plan"_s, std::nullopt, 10, now).size(), 1u);
    EXPECT_EQ(index.search(u"CAFE"_s, std::nullopt, 10, now).at(0).ref, ref(d, 2));
    EXPECT_EQ(index.search(u"q3"_s, std::nullopt, 10, now).at(0).ref, ref(d, 3));
}

// A half-width query finds the full-width word and the other way round; an unvoiced kana does not
// find the voiced one.
TEST(SearchIndex, KanaKeepTheirVoicingAcrossWidths)
{
    // Slide 1 holds the voiced U+30C9 and slide 3 the unvoiced U+30C8. Dropping the voicing as if
    // it were an accent would make each query find both. Slide 2 is stored half-width and holds
    // U+30D4, so the bare U+30D2 must find nothing.
    const DeckRecord d = deck(u"/d/\u8a08\u753b.pptx"_s, {slide(1, u"\u30ed\u30fc\u30c9\u30de\u30c3\u30d7 2026"_s),
                                                      slide(2, u"\uff8b\uff9f\uff70\uff7d"_s), slide(3, u"\u30c8\u30de\u30c8"_s)});
    const SearchIndex index({d});
    const auto found = [&](const QString &query) {
        std::vector<qint64> numbers;
        for (const SearchHit &hit : index.search(query, std::nullopt, 10, now))
            numbers.push_back(hit.ref.number);
        // Hits come back by rank, and this test is about which slides match, so the numbers are
        // put in order first.
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    EXPECT_EQ(found(u"\uff9b\uff70\uff84\uff9e\uff8f\uff6f\uff8c\uff9f"_s), std::vector<qint64>{1});
    EXPECT_EQ(found(u"\u30d4\u30fc\u30b9"_s), std::vector<qint64>{2});
    EXPECT_EQ(found(u"\u30c9"_s), std::vector<qint64>{1});
    EXPECT_EQ(found(u"\u30c8"_s), std::vector<qint64>{3});
    EXPECT_EQ(found(u"\u30d2"_s), std::vector<qint64>{});
}

struct WeightCase
{
    const char *name;
    SlideRecord slide;
    QString query;
    double weight;
    MatchField field;
};
class WeightTable : public ::testing::TestWithParam<WeightCase>
{
};
TEST_P(WeightTable, ScoresTheFirstOccurrenceInTheBestField)
{
    // The deck name holds none of the words searched for, so it can't add a match or change the
    // winning field.
    const SearchIndex index({deck(u"/d/Zzz.pptx"_s, {GetParam().slide})});
    const std::vector<SearchHit> hits = index.search(GetParam().query, std::nullopt, 10, now);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_DOUBLE_EQ(hits[0].score, GetParam().weight + 0.8); // modified now: full bonus
    EXPECT_EQ(hits[0].field, GetParam().field);
}
// A title match is worth 5, body 2.5, notes 1.5 and picture text 1, times 1.5 where the match
// starts a word. In "Airport port" the first occurrence lies inside a word, so the score stays at
// 5 although a better one follows. In the tie, notes give 1.5 inside "export" and picture text
// gives 1 x 1.5, and notes win. With two tokens the scores add up to 11.25 and the field reported
// is that of the first token.
INSTANTIATE_TEST_SUITE_P(Cases, WeightTable,
    ::testing::Values(WeightCase{"inside_word", slide(1, u"Report"_s), u"port"_s, 5, MatchField::title},
                      WeightCase{"word_start", slide(1, u"Port plan"_s), u"port"_s, 7.5, MatchField::title},
                      WeightCase{"after_hyphen", slide(1, u"re-port"_s), u"port"_s, 7.5, MatchField::title},
                      WeightCase{"first_occurrence_only", slide(1, u"Airport port"_s), u"port"_s, 5, MatchField::title},
                      WeightCase{"notes_beat_picture_text_on_tie", slide(1, {}, {}, u"export"_s, u"port"_s), u"port"_s, 1.5, MatchField::notes},
                      WeightCase{"body_word_start", slide(1, {}, u"the plan"_s), u"plan"_s, 3.75, MatchField::body},
                      WeightCase{"after_accented_letter", slide(1, u"\u00e9port"_s), u"port"_s, 5, MatchField::title},
                      WeightCase{"two_tokens_sum", slide(1, u"plan"_s, u"budget"_s), u"plan budget"_s, 7.5 + 3.75, MatchField::title}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SearchIndex, DeckNameMatchesGiveTheCoverOnce)
{
    // The name matches "budget" for every slide, at 2 x 1.5 = 3. Slide 3 also has it inside a word
    // in the notes, but that is worth 1.5, so the name is still its best field and the slide is
    // dropped like the others that aren't the cover.
    const DeckRecord d = deck(u"/d/Budget Review.key"_s,
                              {slide(1, u"Intro"_s, {}, {}, {}, true), slide(2, u"Agenda"_s), slide(3, {}, {}, u"rebudgeting"_s),
                               slide(4, {}, u"Hiring plan"_s)});
    const SearchIndex index({d});
    const std::vector<SearchHit> nameOnly = index.search(u"budget"_s, std::nullopt, 10, now);
    ASSERT_EQ(nameOnly.size(), 1u);
    EXPECT_EQ(nameOnly[0].ref, ref(d, 2)); // slide 1 is skipped, so slide 2 is the cover
    EXPECT_EQ(nameOnly[0].field, MatchField::deckName);

    const std::vector<SearchHit> mixed = index.search(u"budget hiring"_s, std::nullopt, 10, now);
    // Slide 4 takes "budget" from the name and "hiring" from its own body, so it isn't a match by
    // name alone and needn't be the cover. The cover itself lacks "hiring" and drops out.
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].ref, ref(d, 4));
}

TEST(SearchIndex, PhraseNeedsOneSpace)
{
    // A phrase in the query has its spaces shrunk to one, but slide text keeps its white space as
    // it is. A line break or a double space between the words therefore stops the phrase from
    // matching.
    const DeckRecord d = deck(u"/d/D.pptx"_s, {slide(1, u"Q3 plan"_s), slide(2, {}, u"Q3\nplan"_s), slide(3, {}, u"Q3  plan"_s)});
    const std::vector<SearchHit> hits = SearchIndex({d}).search(u"\"q3 plan\""_s, std::nullopt, 10, now);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].ref, ref(d, 1));
}

TEST(SearchIndex, RecencyTiesAndLimit)
{
    const DeckRecord old = deck(u"/d/Old.pptx"_s, {slide(1, u"plan"_s)}, 365);
    const DeckRecord future = deck(u"/d/Future.pptx"_s, {slide(1, u"plan"_s)}, -3);
    // The slides are given in reverse, so the order by number in the result can't come from the
    // input order.
    const DeckRecord twin = deck(u"/d/Twin.pptx"_s, {slide(2, u"plan"_s), slide(1, u"plan"_s)}, -3);
    const SearchIndex index({old, future, twin});
    const std::vector<SearchHit> hits = index.search(u"plan"_s, std::nullopt, 10, now);
    ASSERT_EQ(hits.size(), 4u);
    // The bonus fades as 0.8 x exp(-days / 365). A year-old deck keeps about 0.294, giving 7.794
    // against 8.3 for the others. A deck from the future gets the full 0.8 and no more.
    EXPECT_NEAR(hits.back().score, 7.5 + 0.8 * std::exp(-1.0), 1e-9);
    EXPECT_EQ(hits.back().ref, ref(old, 1));
    // Equal scores: by deck id, then by slide number.
    std::vector<SlideRef> top{hits[0].ref, hits[1].ref, hits[2].ref};
    // How the two ids compare depends on what idFor makes of the paths, so the expected order is
    // worked out by the same rule instead of being written down.
    std::vector<SlideRef> expected{ref(future, 1), ref(twin, 1), ref(twin, 2)};
    std::sort(expected.begin(), expected.end(), [](const SlideRef &a, const SlideRef &b) {
        return a.deckID != b.deckID ? a.deckID < b.deckID : a.number < b.number;
    });
    EXPECT_EQ(top, expected);
    EXPECT_DOUBLE_EQ(hits[0].score, 7.5 + 0.8);
    EXPECT_TRUE(index.search(u"plan"_s, std::nullopt, 0, now).empty());
    EXPECT_EQ(index.search(u"plan"_s, std::nullopt, 2, now).size(), 2u);
}

TEST(SearchIndex, EmptyQueryListsNewestDecksBeforeTheKindFilter)
{
    const DeckRecord a = deck(u"/d/A.pdf"_s, {slide(1, u"a"_s)}, 0, DeckKind::pdf);
    const DeckRecord b = deck(u"/d/B.key"_s, {slide(1, u"b"_s)}, 1, DeckKind::keynote);
    const DeckRecord c = deck(u"/d/C.pdf"_s, {slide(1, u"c"_s)}, 2, DeckKind::pdf);
    // Given oldest first, so the result has to be sorted by date.
    const SearchIndex index({c, b, a});
    const std::vector<SearchHit> all = index.search(u" "_s, std::nullopt, 400, now);
    ASSERT_EQ(all.size(), 3u);
    // Without a word to look for, a hit scores 0, with no recency bonus, and reports the title
    // field.
    EXPECT_EQ(all[0], (SearchHit{ref(a, 1), 0, MatchField::title}));
    const std::vector<SearchHit> pdfs = index.search({}, DeckKind::pdf, 2, now);
    ASSERT_EQ(pdfs.size(), 1u); // the limit takes A and B first; only A is a PDF
    EXPECT_EQ(pdfs[0].ref, ref(a, 1));
    EXPECT_EQ(index.search(u"b"_s, DeckKind::pdf, 10, now).size(), 0u);
}

// The rarest word is looked for first and the others only where it matched: the hits, their
// scores and the field of the first word are those of the query as typed, in either order, on
// both sides of the threaded pass.
TEST(SearchIndex, WordsInAnyOrderGiveTheSameHitsAsTheQuery)
{
    // 300 slides, then 30,000.
    for (const int deckCount : {3, 300}) {
        std::vector<DeckRecord> decks;
        for (int d = 0; d < deckCount; ++d) {
            std::vector<SlideRecord> slides;
            for (int s = 1; s <= 100; ++s) {
                // Marks two or three slides in each deck, at different numbers from deck to deck:
                // 37 and 74 when d is 0, but 17, 54 and 91 when d is 1.
                const bool rare = (s * 13 + d) % 37 == 0;
                // Every slide holds both words, so all of them match. A rare slide has both at
                // word starts in the title, 7.5 + 7.5 = 15. The rest have "growth" in the body and
                // "roadmap" in the notes, 3.75 + 2.25 = 6.
                slides.push_back(slide(s, rare ? u"Growth roadmap"_s : u"Slide %1"_s.arg(s), u"growth every quarter"_s,
                                       rare ? QString() : u"roadmap later"_s));
            }
            decks.push_back(deck(u"/d/Deck %1.pptx"_s.arg(d), std::move(slides), d));
        }
        const SearchIndex index(decks);
        const std::vector<SearchHit> forward = index.search(u"growth roadmap"_s, std::nullopt, 1000000, now);
        const std::vector<SearchHit> backward = index.search(u"roadmap growth"_s, std::nullopt, 1000000, now);
        ASSERT_EQ(forward.size(), size_t(deckCount * 100)) << deckCount;
        // The bonus is at most 0.8, so a slide scoring 15 always ranks above one scoring 6,
        // whatever its age.
        EXPECT_EQ(forward.front().field, MatchField::title);
        ASSERT_EQ(backward.size(), forward.size());
        // Field is left out of the comparison, because it belongs to the first word typed: on an
        // ordinary slide it is body in one order and notes in the other.
        for (size_t i = 0; i < forward.size(); ++i) {
            EXPECT_EQ(forward[i].ref, backward[i].ref) << i;
            EXPECT_DOUBLE_EQ(forward[i].score, backward[i].score) << i;
        }
        // A word only some slides hold, with one every slide holds, finds just those slides.
        const std::vector<SearchHit> both = index.search(u"quarter \"growth roadmap\""_s, std::nullopt, 1000000, now);
        // Counted from the records, not from the formula. The phrase stands only in the rare
        // titles, since elsewhere the two words lie in different fields and a match can't run from
        // one field into the next.
        size_t rareSlides = 0;
        for (const DeckRecord &d : decks)
            for (const SlideRecord &s : d.slides)
                rareSlides += s.title == u"Growth roadmap"_s;
        EXPECT_EQ(both.size(), rareSlides) << deckCount;
    }
}

TEST(SearchIndex, SeventyThousandSlidesGiveWhatOnePassByHandGives)
{
    std::vector<DeckRecord> decks;
    for (int d = 0; d < 700; ++d) {
        std::vector<SlideRecord> slides;
        // As 7 is prime, a slide matches when its number or its deck's number is a multiple of 7.
        // That is 100 whole decks plus 14 slides in each of the other 600, or 18,400 hits.
        for (int s = 1; s <= 100; ++s)
            slides.push_back(slide(s, u"Slide %1"_s.arg(s), (s * d) % 7 == 0 ? u"growth plan"_s : u"other"_s));
        decks.push_back(deck(u"/d/Deck %1.pptx"_s.arg(d), std::move(slides), d));
    }
    const SearchIndex index(decks);
    // The limit is above the 70,000 slides, so nothing is cut off and the sizes can be compared.
    std::vector<SearchHit> hits = index.search(u"plan"_s, std::nullopt, 1000000, now);
    // One pass by hand over the same decks.
    std::vector<SearchHit> expected;
    for (const DeckRecord &d : decks)
        for (const SlideRecord &s : d.slides)
            if (s.body.contains(u"plan"_s))
                expected.push_back({ref(d, s.number), 3.75 + 0.8 * std::exp(-(now.toMSecsSinceEpoch() - d.modified.toMSecsSinceEpoch()) / 86400000.0 / 365.0), MatchField::body});
    ASSERT_EQ(hits.size(), expected.size());
    // The order the index promises: higher score first, then deck id, then slide number. Without
    // the last two, slides of one deck, which tie here, would have no fixed order.
    std::sort(expected.begin(), expected.end(), [](const SearchHit &a, const SearchHit &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.ref.deckID != b.ref.deckID ? a.ref.deckID < b.ref.deckID : a.ref.number < b.ref.number;
    });
    for (size_t i = 0; i < hits.size(); ++i)
        EXPECT_EQ(hits[i].ref, expected[i].ref) << i;
}

namespace {

// The search as the rules state it, slide by slide and field by field over folded texts, with
// nothing passed over: what the index's pass must give for every query, kind and limit.
std::vector<SearchHit> searchByHand(const std::vector<DeckRecord> &decks, const QString &query,
                                    std::optional<DeckKind> kind)
{
    // Splitting is taken from the index itself, so this check doesn't cover it; the token table
    // does. The query must hold at least one token, because an empty one follows other rules in
    // the index.
    const QStringList tokens = SearchIndex::tokens(query);
    // Steps back over combining marks to the letter that carries them, so a marked letter still
    // counts as part of the word. UTF-32 makes a character outside the basic plane one step
    // instead of two surrogates. A match at position 0 has nothing before it and starts a word.
    const auto startsWord = [](const QString &text, qsizetype at) {
        const std::u32string before = text.left(at).toStdU32String();
        auto c = before.rbegin();
        while (c != before.rend() && QChar::category(*c) >= QChar::Mark_NonSpacing && QChar::category(*c) <= QChar::Mark_Enclosing)
            ++c;
        return c == before.rend() || !SearchText::isWordCharacter(*c);
    };
    std::vector<SearchHit> hits;
    for (const DeckRecord &d : decks) {
        if (d.slides.empty() || (kind && d.kind != *kind))
            continue;
        // Stays at 1 when all slides are skipped, which is right because the generated decks
        // number their slides from 1.
        qint64 cover = 1;
        for (const SlideRecord &s : d.slides) {
            if (!s.skipped) {
                cover = s.number;
                break;
            }
        }
        // Cuts the folder and then just the last extension: "/d/Plan. 5.pptx" gives "Plan. 5",
        // with the inner dot kept.
        const QString name = d.path.section(u'/', -1).section(u'.', 0, -2);
        for (const SlideRecord &s : d.slides) {
            // The order of the entries settles ties, as the loop below replaces the best field on
            // a strictly higher weight. Notes must stay before picture text, since 1.5 inside a
            // word equals 1 x 1.5 at a word start.
            const std::pair<MatchField, QString> fields[5] = {
                {MatchField::title, SearchText::folded(s.title)},    {MatchField::body, SearchText::folded(s.body)},
                {MatchField::notes, SearchText::folded(s.notes)},    {MatchField::imageText, SearchText::folded(s.imageText)},
                {MatchField::deckName, SearchText::folded(name)}};
            const std::map<MatchField, double> base{{MatchField::title, 5},    {MatchField::body, 2.5},    {MatchField::notes, 1.5},
                                                    {MatchField::imageText, 1}, {MatchField::deckName, 2}};
            double sum = 0;
            bool all = true;
            bool deckNameOnly = true;
            MatchField first = MatchField::title;
            for (qsizetype t = 0; t < tokens.size() && all; ++t) {
                double best = 0;
                MatchField field = MatchField::title;
                for (const auto &[f, text] : fields) {
                    // indexOf gives the first occurrence, and a later one at a word start is not
                    // considered.
                    const qsizetype at = text.indexOf(tokens[t]);
                    const double w = at < 0 ? 0 : base.at(f) * (startsWord(text, at) ? 1.5 : 1);
                    if (w > best) {
                        best = w;
                        field = f;
                    }
                }
                // A token found in no field leaves best at 0, which ends the loop and rules the
                // slide out, so every token must match somewhere.
                all = best > 0;
                // Stays true while the deck name is the best field for each token so far. One
                // token better placed in the slide itself is enough to keep a slide that isn't the
                // cover.
                deckNameOnly = deckNameOnly && field == MatchField::deckName;
                sum += best;
                if (t == 0)
                    first = field;
            }
            if (!all || (deckNameOnly && s.number != cover))
                continue;
            // The age is negative for a future deck, and the formula would then exceed the cap: at
            // -3 days it gives about 0.807. Such decks get 0.8 flat instead.
            const double days = double(now.toMSecsSinceEpoch() - d.modified.toMSecsSinceEpoch()) / 1000.0 / 86400.0;
            hits.push_back({{d.id, s.number}, sum + (days < 0 ? 0.8 : 0.8 * std::exp(-days / 365.0)), first});
        }
    }
    std::sort(hits.begin(), hits.end(), [](const SearchHit &a, const SearchHit &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.ref.deckID != b.ref.deckID ? a.ref.deckID < b.ref.deckID : a.ref.number < b.ref.number;
    });
    return hits;
}

} // namespace

// The pass looks at the newest decks first, passes over slides that cannot hold a word or cannot
// rank among the hits kept, and gives each field up once a better one is known: over a varied
// library (accents, German, kana of both widths, long and empty fields, decks of one date, decks
// from the future) every query, kind and limit gives what a plain pass over every slide gives.
TEST(SearchIndex, PassingOverSlidesGivesWhatEverySlideGives)
{
    // Spellings that fold alike stand beside near misses, such as the voiced and unvoiced kana
    // words, so a wrong fold shows up as an extra or a lost hit.
    const QStringList words{u"Revenue"_s, u"révénue"_s, u"growth"_s,  u"Grow"_s,    u"roadmap"_s, u"re-port"_s, u"Report"_s,
                            u"Straße"_s,  u"strasse"_s, u"ロードマップ"_s, u"ﾛｰﾄﾞﾏｯﾌﾟ"_s, u"ロートマッフ"_s, u"Ｑ３"_s,   u"q3"_s,
                            u"plan"_s,    u"Plan."_s,   u"café"_s,    u"cafe"_s,    u"x"_s,       u"42"_s,      u"a"_s};
    // A fixed seed makes the numbers repeat from run to run, so a failure can be reproduced.
    quint32 seed = 11;
    const auto next = [&seed](quint32 n) {
        seed = seed * 1664525u + 1013904223u;
        // The low 8 bits are dropped, as in a generator of this kind they repeat after short
        // periods. The unsigned product wraps at 32 bits by definition.
        return (seed >> 8) % n;
    };
    // Joins between 0 and `most` words, so a field may be empty. One join in four uses line
    // breaks, which keep phrases from matching across them.
    const auto text = [&](quint32 most) {
        QStringList out;
        for (quint32 i = 0, n = next(most + 1); i < n; ++i)
            out.append(words[qsizetype(next(quint32(words.size())))]);
        return out.join(next(4) == 0 ? u"\n"_s : u" "_s);
    };
    std::vector<DeckRecord> decks;
    for (int d = 0; d < 120; ++d) {
        std::vector<SlideRecord> slides;
        // Between 0 and 24 slides, so decks without any can occur.
        for (qint64 s = 1, n = qint64(next(25)); s <= n; ++s)
            slides.push_back(slide(s, text(4), text(next(10) == 0 ? 400 : 20), text(12), text(3), next(5) == 0));
        // Eight dates, 0 to 210 days in steps of 30, are shared by 120 decks, so many scores tie
        // and the order by id and number is put to use.
        const double days = next(6) == 0 ? -3 : double(next(8) * 30); // many decks share a date
        // The deck's number in the path keeps every path different even when the random words
        // agree. Every third deck is a PDF, 40 in all.
        decks.push_back(deck(u"/d/%1 %2.%3"_s.arg(text(2)).arg(d).arg(d % 3 ? u"pptx"_s : u"pdf"_s), std::move(slides), days,
                             d % 3 ? DeckKind::powerpoint : DeckKind::pdf));
    }
    const SearchIndex index(decks);
    // Some queries have special roles: "zebra" finds nothing, "pdf" shows that the extension isn't
    // searched, "a a" counts one word twice, and "1 plan" can match the number in a deck's name.
    const QStringList queries{u"revenue"_s,     u"re"_s,          u"r"_s,      u"port"_s,       u"growth roadmap"_s,
                              u"\"plan cafe\""_s, u"strasse"_s,     u"ロードマップ"_s, u"ﾛｰﾄﾞﾏｯﾌﾟ"_s,  u"ト"_s,
                              u"q3 plan"_s,     u"42 x"_s,        u"enue"_s,   u"zebra"_s,      u"pdf"_s,
                              u"a a"_s,         u"grow revenue"_s, u"e"_s,     u"map"_s,        u"1 plan"_s};
    for (const QString &query : queries) {
        for (const std::optional<DeckKind> kind : {std::optional<DeckKind>(), std::optional(DeckKind::pdf)}) {
            const std::vector<SearchHit> all = searchByHand(decks, query, kind);
            // A smaller limit must give exactly the front of the full list, so one search by hand
            // serves all five. The last limit is the largest qsizetype, which any arithmetic on
            // the limit has to survive.
            for (const size_t limit : {size_t(1), size_t(7), size_t(60), size_t(400), size_t(std::numeric_limits<qsizetype>::max())}) {
                const std::vector<SearchHit> expected(all.begin(), all.begin() + qsizetype(std::min(limit, all.size())));
                EXPECT_EQ(index.search(query, kind, qsizetype(limit), now), expected)
                    << query.toStdString() << " limit " << limit << (kind ? " pdf" : "");
            }
        }
    }
}

TEST(SearchIndex, TakingUnchangedDecksOverGivesTheSameResults)
{
    const DeckRecord a = deck(u"/d/Alpha.pptx"_s, {slide(1, u"Budget plan"_s, u"growth"_s), slide(2, u"Hiring"_s)}, 1);
    const DeckRecord b = deck(u"/d/Beta.pptx"_s, {slide(1, u"Budget review"_s)}, 2);
    DeckRecord changed = b;
    // The copy keeps the id of b, so the new version stands for the same deck and must be named as
    // changed for its added slide to be picked up.
    changed.slides.push_back(slide(2, u"Budget growth"_s, {}, u"notes"_s));
    const DeckRecord c = deck(u"/d/Gamma.pdf"_s, {slide(1, u"Growth"_s)}, 3, DeckKind::pdf);
    const SearchIndex previous({a, b, deck(u"/d/Gone.pptx"_s, {slide(1, u"budget"_s)})});
    // Covers each way a deck can come through: a is taken over unchanged, the second deck is named
    // as changed, Gone is named but no longer present, and c is new without being named. The order
    // differs from the earlier index as well, so rows can't be carried over by position.
    const SearchIndex reused({c, a, changed}, previous, {changed.id, DeckRecord::idFor(u"/d/Gone.pptx"_s)});
    const SearchIndex fresh({c, a, changed});
    EXPECT_EQ(reused.rowCount(), fresh.rowCount());
    EXPECT_EQ(reused.recent(), fresh.recent());
    // "notes" occurs just in the slide added to the changed deck, so using the old rows for that
    // deck would lose it.
    for (const QString &query : {u"budget"_s, u"growth"_s, u"alpha"_s, u"budget growth"_s, u"notes"_s})
        EXPECT_EQ(reused.search(query, std::nullopt, 10, now), fresh.search(query, std::nullopt, 10, now)) << query.toStdString();
}
