/*
 * Checks the plain data types of the library: deck ids, deck kinds, display paths, the JSON form
 * of a record, and equality. Most JSON and equality checks start from the one record that
 * sampleDeck builds, then change a single thing, so a failure points at that change. Two
 * parameterised suites hold the cases for file extensions and for altered JSON; a new case there
 * is one more row. Nothing here touches the disk: the paths are only strings.
 */
#include "Models.h"
#include "QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A valid record whose values are picked to expose loss. The size needs more than 32 bits, both
// dates carry milliseconds, and the second slide leaves title and notes empty while both of its
// flags are true, the reverse of the first slide. The note stays unset, which the JSON tests rely
// on.
DeckRecord sampleDeck()
{
    DeckRecord deck;
    deck.path = u"/home/ann/Documents/Q3 Review.pptx"_s;
    deck.id = DeckRecord::idFor(deck.path);
    deck.kind = DeckKind::powerpoint;
    deck.size = 123456789012;
    deck.modified = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    deck.indexed = QDateTime::fromMSecsSinceEpoch(1700000100500, Qt::UTC);
    deck.quality = DeckQuality::textOnly;
    deck.slides = {{1, u"Revenue"_s, u"Up 12%"_s, u"Say thanks"_s, {}, false, false},
                   {2, {}, u"Café"_s, {}, u"chart"_s, true, true}};
    return deck;
}

// Starts from JSON that reads well, so the one change decides the outcome. It takes a plain
// function pointer; a lambda passed to it must not capture anything.
QByteArray withChange(void (*change)(QJsonObject &))
{
    QJsonObject object = sampleDeck().toJson();
    change(object);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(DeckRecord, IdIsTheFirstTenBytesOfTheSha256OfThePath)
{
    // Ten bytes make 20 lower-case hex digits. Stored decks are found by this id, so a change to
    // the hash or its length would orphan them.
    EXPECT_EQ(DeckRecord::idFor(u"abc"_s), u"ba7816bf8f01cfea4141"_s);
    EXPECT_EQ(DeckRecord::idFor({}), u"e3b0c44298fc1c149afb"_s);
    // No normalisation: a precomposed and a decomposed é are two paths.
    EXPECT_NE(DeckRecord::idFor(u"/d/Caf\u00e9.key"_s), DeckRecord::idFor(u"/d/Cafe\u0301.key"_s));
}

struct KindCase
{
    // Ends up as the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char *name;
    QString path;
    std::optional<DeckKind> kind;
};
class DeckKindTable : public ::testing::TestWithParam<KindCase>
{
};
TEST_P(DeckKindTable, ComesFromTheExtension)
{
    EXPECT_EQ(deckKindForPath(GetParam().path), GetParam().kind);
}
// Case is ignored and only the last extension counts: "a.b.pdf" is a PDF, while "deck.pptx.zip" is
// nothing. A dot in a folder's name must not count either, so "/d/x.key/deck" has no kind.
INSTANTIATE_TEST_SUITE_P(Cases, DeckKindTable,
    ::testing::Values(KindCase{"upper_key", u"/d/Pitch.KEY"_s, DeckKind::keynote},
                      KindCase{"lower_key", u"/d/pitch.key"_s, DeckKind::keynote},
                      KindCase{"pptx", u"/d/Plan.Pptx"_s, DeckKind::powerpoint},
                      KindCase{"pdf", u"/d/a.b.pdf"_s, DeckKind::pdf},
                      KindCase{"odp", u"/d/Plan.ODP"_s, DeckKind::impress},
                      KindCase{"flat_odp", u"/d/plan.fodp"_s, DeckKind::impress},
                      KindCase{"odp_template", u"/d/plan.otp"_s, std::nullopt},
                      KindCase{"ppt", u"/d/deck.ppt"_s, std::nullopt},
                      KindCase{"zip_after_pptx", u"/d/deck.pptx.zip"_s, std::nullopt},
                      KindCase{"keynote_word", u"/d/deck.keynote"_s, std::nullopt},
                      KindCase{"dot_in_folder_only", u"/d/x.key/deck"_s, std::nullopt},
                      KindCase{"no_extension", u"/d/deck"_s, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DeckKind, RawValuesRoundTrip)
{
    EXPECT_EQ(allDeckKinds(), (std::vector{DeckKind::keynote, DeckKind::powerpoint, DeckKind::impress, DeckKind::pdf}));
    EXPECT_EQ(rawValue(DeckKind::impress), u"impress"_s);
    // Goes through the full list, so a kind added there is checked for a way back from its raw
    // value too.
    for (DeckKind kind : allDeckKinds())
        EXPECT_EQ(deckKindFromRaw(rawValue(kind)), kind);
    // Raw values match by exact case, unlike file extensions.
    EXPECT_EQ(deckKindFromRaw(u"Keynote"_s), std::nullopt);
    EXPECT_EQ(deckQualityFromRaw(u"textOnly"_s), DeckQuality::textOnly);
    EXPECT_EQ(deckQualityFromRaw(u"textonly"_s), std::nullopt);
}

TEST(TildePath, OnlyPathsInsideHomeGetATilde)
{
    const QString home = u"/home/ann"_s;
    EXPECT_EQ(tildePath(u"/home/ann/Documents/Decks"_s, home), u"~/Documents/Decks"_s);
    // Home itself stays as it is; the tilde needs something below it.
    EXPECT_EQ(tildePath(u"/home/ann"_s, home), u"/home/ann"_s);
    // "/home/anna" begins with the characters of "/home/ann" but is another folder, so a bare
    // prefix comparison would fail here.
    EXPECT_EQ(tildePath(u"/home/anna/Decks"_s, home), u"/home/anna/Decks"_s);
    EXPECT_EQ(tildePath(u"/media/Work/Decks"_s, home), u"/media/Work/Decks"_s);
}

TEST(DeckRecordJson, RoundTripsWithoutNoteKey)
{
    const DeckRecord deck = sampleDeck();
    const QByteArray bytes = deck.toJsonBytes();
    // An unset note leaves its key out instead of writing null, and the bytes are compact JSON on
    // one line.
    EXPECT_FALSE(bytes.contains("\"note\""));
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_EQ(DeckRecord::fromJsonBytes(bytes), deck);

    DeckRecord noted = deck;
    noted.note = u"Slide pictures need LibreOffice"_s;
    EXPECT_EQ(DeckRecord::fromJsonBytes(noted.toJsonBytes()), noted);
}

TEST(DeckRecordJson, DatesAreSecondsSince1970WithTheFraction)
{
    const QJsonObject object = sampleDeck().toJson();
    // 1700000000123 ms become 1700000000.123 s. Whole seconds would lose the 123 ms and the round
    // trip above would no longer give an equal record.
    EXPECT_DOUBLE_EQ(object.value(u"modified"_s).toDouble(), 1700000000.123);
}

struct JsonCase
{
    const char *name;
    void (*change)(QJsonObject &);
    // Whether a record comes back at all; the table does not look at its values.
    bool reads;
};
class DeckRecordJsonTable : public ::testing::TestWithParam<JsonCase>
{
};
TEST_P(DeckRecordJsonTable, ReadsWholeOrNotAtAll)
{
    EXPECT_EQ(DeckRecord::fromJsonBytes(withChange(GetParam().change)).has_value(), GetParam().reads);
}
// Unknown keys and a null note are tolerated, but one missing or mistyped field rejects the whole
// record. 12.0 is a whole number and reads as a size; 1.5 is not, and 1e19 is above the signed
// 64-bit maximum of about 9.2e18. The id with slashes has the right length of 20, so only a check
// of its characters can refuse it. That matters because ids serve as folder names.
INSTANTIATE_TEST_SUITE_P(Cases, DeckRecordJsonTable,
    ::testing::Values(
        JsonCase{"note_null", [](QJsonObject &o) { o.insert(u"note"_s, QJsonValue::Null); }, true},
        JsonCase{"extra_key", [](QJsonObject &o) { o.insert(u"foo"_s, 1); }, true},
        JsonCase{"integral_double_size", [](QJsonObject &o) { o.insert(u"size"_s, 12.0); }, true},
        JsonCase{"integer_date", [](QJsonObject &o) { o.insert(u"modified"_s, 5); }, true},
        JsonCase{"no_render_failed", [](QJsonObject &o) { o.remove(u"renderFailed"_s); }, false},
        JsonCase{"unknown_kind", [](QJsonObject &o) { o.insert(u"kind"_s, u"keynote2"_s); }, false},
        JsonCase{"unknown_quality", [](QJsonObject &o) { o.insert(u"quality"_s, u"best"_s); }, false},
        JsonCase{"null_path", [](QJsonObject &o) { o.insert(u"path"_s, QJsonValue::Null); }, false},
        JsonCase{"note_number", [](QJsonObject &o) { o.insert(u"note"_s, 3); }, false},
        JsonCase{"fractional_size", [](QJsonObject &o) { o.insert(u"size"_s, 1.5); }, false},
        JsonCase{"size_too_large", [](QJsonObject &o) { o.insert(u"size"_s, 1e19); }, false},
        JsonCase{"date_string", [](QJsonObject &o) { o.insert(u"indexed"_s, u"2024"_s); }, false},
        JsonCase{"id_with_slash", [](QJsonObject &o) { o.insert(u"id"_s, u"../../../etc/passwd0"_s); }, false},
        JsonCase{"id_upper_case", [](QJsonObject &o) { o.insert(u"id"_s, u"BA7816BF8F01CFEA4141"_s); }, false},
        JsonCase{"slide_without_imageTextDone",
                 [](QJsonObject &o) {
                     // toArray and toObject return copies, so the changed slide has to be put back
                     // into the array and the array back into the object; otherwise the record
                     // would stay valid.
                     QJsonArray slides = o.value(u"slides"_s).toArray();
                     QJsonObject first = slides[0].toObject();
                     first.remove(u"imageTextDone"_s);
                     slides[0] = first;
                     o.insert(u"slides"_s, slides);
                 },
                 false},
        JsonCase{"slide_not_object", [](QJsonObject &o) { o.insert(u"slides"_s, QJsonArray{1}); }, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DeckRecordJson, BrokenJsonDoesNotRead)
{
    EXPECT_FALSE(DeckRecord::fromJsonBytes("{\"id\":").has_value());
    // Well-formed JSON, but an array where a record needs an object.
    EXPECT_FALSE(DeckRecord::fromJsonBytes("[]").has_value());
}

TEST(Equality, FieldByFieldWithCanonicallyEquivalentTexts)
{
    DeckRecord a = sampleDeck();
    DeckRecord b = a;
    b.slides[1].imageTextDone = false;
    EXPECT_NE(a, b);

    b = a;
    b.slides[1].body = u"Cafe\u0301"_s; // the same text, decomposed
    // Texts compare by canonical equivalence, so é as one character equals e with a combining
    // accent. Paths given to idFor are treated the opposite way.
    EXPECT_EQ(a, b);
    // Equal records must hash alike, or QHash and QSet would treat them as different keys.
    EXPECT_EQ(qHash(a), qHash(b));

    b = a;
    b.note = QString();
    EXPECT_NE(a, b); // an empty note is not an absent one

    const SlideRef ref{u"abc"_s, 12};
    EXPECT_EQ(ref.identity(), u"abc#12"_s);
    EXPECT_EQ(ref, (SlideRef{u"abc"_s, 12}));
    EXPECT_NE(ref, (SlideRef{u"abc"_s, 13}));
}
