/*
 * Decks built in memory are read back, and the slides, notes, thumbnail and limits that come out
 * are checked. Whole-deck tests pack a list of named entries into zip bytes, open those with
 * ZipReader and hand the archive to PPTXReader::read, which gives no result when the presentation
 * part can't be used. Narrower tests call the parsing steps directly on XML strings: shape text,
 * relationships, slide order and target paths. The costliest inputs are read in a child process
 * with a cap on address space, so that running over it shows as a wrong exit and not as a broken
 * test run.
 */
#include "PPTXReader.h"
#include "QtPrinters.h"
#include "TestDeck.h"
#include "ZipReader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The reader is dereferenced unchecked, so the entries must pack into an archive that opens; what
// is wrong inside its parts is for the test to look at. The archive is a temporary that ends with
// the return statement.
std::optional<PPTXReader::Result> readDeck(const std::vector<TestZipEntry> &entries)
{
    return PPTXReader::read(*ZipReader::fromBytes(TestZip::write(entries)).reader);
}

// Takes the list by value, so the caller's deck stays whole and can be cut in several ways. Every
// entry of that name goes, and a name not found leaves the list as it was.
std::vector<TestZipEntry> without(std::vector<TestZipEntry> entries, const QString &name)
{
    std::erase_if(entries, [&](const TestZipEntry &e) { return e.name == name; });
    return entries;
}

// Declares only the p and a prefixes around the fragment. A fragment that uses another prefix,
// such as mc, has to declare it itself.
PPTXReader::ShapeText shapes(const QString &spTree)
{
    return PPTXReader::parseShapes(u"<p:sld xmlns:p=\"p\" xmlns:a=\"a\"><p:cSld><p:spTree>"_s + spTree
                                   + u"</p:spTree></p:cSld></p:sld>"_s);
}

} // namespace

TEST(PPTXReader, PresentationPartMustBeThere)
{
    const std::vector<TestZipEntry> deck = testDeckEntries({{u"slide1.xml"_s, testShape(u"title"_s, {u"A"_s})}});
    EXPECT_FALSE(readDeck(without(deck, u"ppt/presentation.xml"_s)).has_value());
    // In UTF-8 the byte E9 opens a three-byte sequence, but a plain "<" follows it here, so the
    // part can't be decoded. That fails the deck just as a lacking presentation part does.
    std::vector<TestZipEntry> latin1 = without(deck, u"ppt/presentation.xml"_s);
    latin1.push_back({u"ppt/presentation.xml"_s, "<p:presentation>\xe9</p:presentation>"});
    EXPECT_FALSE(readDeck(latin1).has_value());

    // Without the relationships no slide id leads to a part. The deck still reads, with an empty
    // slide list, and the thumbnail, which doesn't depend on them, is found.
    std::vector<TestZipEntry> noRels = without(deck, u"ppt/_rels/presentation.xml.rels"_s);
    noRels.push_back({u"docProps/thumbnail.jpeg"_s, "\xff\xd8 jpeg", 0});
    const std::optional<PPTXReader::Result> result = readDeck(noRels);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->slides.empty());
    EXPECT_EQ(result->thumbnail, QByteArray("\xff\xd8 jpeg"));
}

TEST(PPTXReader, SlidesFollowTheIdOrderAndSkipMissingParts)
{
    const std::vector<TestSlide> slides{{u"slide1.xml"_s, testShape(u"title"_s, {u"One"_s})},
                                        {u"slide2.xml"_s, testShape(u"title"_s, {u"Two"_s})},
                                        {u"slide3.xml"_s, testShape(u"title"_s, {u"Three"_s})}};
    // The indexes count from zero, so {2, 0, 1} lists slide3, slide1, slide2. Numbers follow that
    // order and not the file names: "Three" becomes slide 1 and "Two" slide 3.
    const std::optional<PPTXReader::Result> reordered = readDeck(testDeckEntries(slides, {2, 0, 1}));
    ASSERT_TRUE(reordered);
    ASSERT_EQ(reordered->slides.size(), 3u);
    EXPECT_EQ(reordered->slides[0].title, u"Three"_s);
    EXPECT_EQ(reordered->slides[0].number, 1);
    EXPECT_EQ(reordered->slides[1].title, u"One"_s);
    EXPECT_EQ(reordered->slides[2].number, 3);
    EXPECT_FALSE(reordered->thumbnail.has_value());

    // The id of slide2 still stands in the list but its part is gone. Numbering closes the gap, so
    // "Three" is slide 2 and not 3.
    const std::optional<PPTXReader::Result> gap = readDeck(without(testDeckEntries(slides), u"ppt/slides/slide2.xml"_s));
    ASSERT_EQ(gap->slides.size(), 2u);
    EXPECT_EQ(gap->slides[1].number, 2);
    EXPECT_EQ(gap->slides[1].title, u"Three"_s);
}

TEST(PPTXReader, NotesHiddenMarksAndRecordFields)
{
    // Of the three shapes only the body may reach the notes; the slide picture and the slide
    // number are dropped. Each paragraph loses its outer spaces, and the two are joined by a line
    // break.
    const QString notesPage = testShape(u"sldImg"_s, {u"picture"_s}) + testShape(u"body"_s, {u"  Speak slowly "_s, u"Then stop"_s})
        + testShape(u"sldNum"_s, {u"3"_s});
    const std::optional<PPTXReader::Result> result =
        readDeck(testDeckEntries({{u"slide1.xml"_s, testShape(u"ctrTitle"_s, {u"Hi"_s}), notesPage, u"show=\"0\""_s},
                                  {u"slide2.xml"_s, testShape({}, {u"Body"_s}), {}, u"show=\"1\""_s}}));
    ASSERT_EQ(result->slides.size(), 2u);
    // show="0" makes the first flag true, while show="1" on the next slide leaves it false, as the
    // value counts and not the mere presence of the attribute.
    EXPECT_EQ(result->slides[0], (SlideRecord{1, u"Hi"_s, {}, u"Speak slowly\nThen stop"_s, {}, true, false}));
    EXPECT_EQ(result->slides[1], (SlideRecord{2, {}, u"Body"_s, {}, {}, false, false}));
}

struct ShapeCase
{
    const char *name;
    QString spTree;
    // One entry for each paragraph of a title or ctrTitle placeholder, with inner runs of spaces
    // squeezed: "Results  2024" becomes "Results 2024".
    QStringList titles;
    // Paragraphs of the other shapes, grouped ones included. Runs join with nothing between them
    // and a line break counts as a space, so "Hel", "lo", break, "world" gives "Hello world". A
    // paragraph of spaces adds no entry.
    QStringList bodies;
    // Paragraphs found outside a shape, such as table cells. They have their own list, so a table
    // that stands first in the XML doesn't push its cells ahead of the shapes' text.
    QStringList loose;
};
class ShapeTextTable : public ::testing::TestWithParam<ShapeCase>
{
};
TEST_P(ShapeTextTable, CollectsParagraphs)
{
    // The three lists are compared apart, so a paragraph that is read correctly but filed in the
    // wrong list fails too.
    const PPTXReader::ShapeText text = shapes(GetParam().spTree);
    EXPECT_EQ(text.titles, GetParam().titles);
    EXPECT_EQ(text.bodies, GetParam().bodies);
    EXPECT_EQ(text.loose, GetParam().loose);
}
// Placeholders for slide number, footer, date and header are dropped whole, yet a slide number
// field in an ordinary text box stays. Elements are matched by local name whatever their prefix.
// Of an AlternateContent block just one branch is read: the first Choice, or the Fallback when
// there is no Choice; reading more would repeat the same text. CDATA is left out, so "a", hidden,
// "b" gives "ab". XML that breaks off keeps the shapes finished before the break.
INSTANTIATE_TEST_SUITE_P(Cases, ShapeTextTable,
    ::testing::Values(
        ShapeCase{"title_paragraphs_squeezed", testShape(u"ctrTitle"_s, {u"Quarterly"_s, u"Results  2024"_s}), {u"Quarterly"_s, u"Results 2024"_s}, {}, {}},
        ShapeCase{"runs_join_break_is_space",
                  u"<p:sp><p:txBody><a:p><a:r><a:t>Hel</a:t></a:r><a:r><a:t>lo</a:t></a:r><a:br/><a:r><a:t>world</a:t></a:r></a:p></p:txBody></p:sp>"_s,
                  {}, {u"Hello world"_s}, {}},
        ShapeCase{"slide_number_placeholder_dropped", testShape(u"sldNum"_s, {u"7"_s}), {}, {}, {}},
        ShapeCase{"slide_number_field_in_text_box",
                  u"<p:sp><p:txBody><a:p><a:fld type=\"slidenum\"><a:t>7</a:t></a:fld></a:p></p:txBody></p:sp>"_s, {}, {u"7"_s}, {}},
        ShapeCase{"footer_date_header_dropped", testShape(u"ftr"_s, {u"f"_s}) + testShape(u"dt"_s, {u"d"_s}) + testShape(u"hdr"_s, {u"h"_s}), {}, {}, {}},
        ShapeCase{"spaces_only_paragraph", testShape({}, {u"   "_s}), {}, {}, {}},
        ShapeCase{"table_cells_come_last",
                  u"<p:graphicFrame><a:tbl><a:tr><a:tc><a:txBody><a:p><a:r><a:t>cell</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl></p:graphicFrame>"_s
                      + testShape(u"body"_s, {u"first"_s}) + testShape(QString(), {u"second"_s}),
                  {}, {u"first"_s, u"second"_s}, {u"cell"_s}},
        ShapeCase{"group_shapes_count", u"<p:grpSp>"_s + testShape(u"title"_s, {u"T"_s}) + testShape({}, {u"B"_s}) + u"</p:grpSp>"_s, {u"T"_s}, {u"B"_s}, {}},
        ShapeCase{"text_between_elements_ignored", u"<p:sp>\n   <p:txBody>stray<a:p>  <a:r><a:t>x</a:t></a:r></a:p></p:txBody></p:sp>"_s, {}, {u"x"_s}, {}},
        ShapeCase{"cdata_skipped", u"<p:sp><p:txBody><a:p><a:r><a:t>a<![CDATA[hidden]]>b</a:t></a:r></a:p></p:txBody></p:sp>"_s, {}, {u"ab"_s}, {}},
        ShapeCase{"prefix_not_looked_at", u"<x:sp xmlns:x=\"x\"><x:nvSpPr><x:nvPr><q:ph xmlns:q=\"q\" type=\"title\"/></x:nvPr></x:nvSpPr><x:txBody><x:p><x:t>T</x:t></x:p></x:txBody></x:sp>"_s, {u"T"_s}, {}, {}},
        ShapeCase{"alternate_content_read_once",
                  u"<mc:AlternateContent xmlns:mc=\"mc\"><mc:Choice Requires=\"a14\">"_s + testShape({}, {u"new"_s})
                      + u"</mc:Choice><mc:Choice>"_s + testShape({}, {u"second"_s}) + u"</mc:Choice><mc:Fallback>"_s
                      + testShape({}, {u"old"_s}) + u"</mc:Fallback></mc:AlternateContent>"_s + testShape({}, {u"after"_s}),
                  {}, {u"new"_s, u"after"_s}, {}},
        ShapeCase{"fallback_without_choice",
                  u"<mc:AlternateContent xmlns:mc=\"mc\"><mc:Fallback>"_s + testShape({}, {u"old"_s}) + u"</mc:Fallback></mc:AlternateContent>"_s,
                  {}, {u"old"_s}, {}},
        ShapeCase{"broken_xml_keeps_what_was_read", testShape({}, {u"kept"_s}) + u"<p:sp><a:p><a:t>lost</p:sp"_s, {}, {u"kept"_s}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PPTXReader, EntityExpansionIsBounded)
{
    // Each entity holds ten references to the one before: a is 10 characters, e0 is 100, e1 is
    // 1,000 and e9 is 10^11. Expanded in full, the single reference in the slide would exhaust
    // memory, so the test asks only that the outcome stays under a million characters.
    QString doctype = u"<!DOCTYPE p:sld [<!ENTITY a \"aaaaaaaaaa\">"_s;
    QString previous = u"a"_s;
    for (int i = 0; i < 10; ++i) {
        const QString name = u"e%1"_s.arg(i);
        doctype += u"<!ENTITY %1 \"%2\">"_s.arg(name, u"&%1;"_s.arg(previous).repeated(10));
        previous = name;
    }
    doctype += u"]>"_s;
    // arg() binds to the last literal alone, not to the sum, so the doctype is added unchanged.
    const QString xml = doctype + u"<p:sld><p:sp><a:p><a:t>&%1;</a:t></a:p></p:sp></p:sld>"_s.arg(previous);
    const PPTXReader::ShapeText text = PPTXReader::parseShapes(xml);
    EXPECT_LT(text.bodies.join(QString()).size(), 1000000);
}

TEST(PPTXReader, RelationshipsAndSlideOrder)
{
    // Only "a" survives: its second entry replaces the first, "b" has no Target, and "c" spells
    // its attribute "id", which differs from "Id" because XML names are case-sensitive. The r:
    // prefix on an element makes no difference.
    const PPTXReader::Relationships rels = PPTXReader::parseRelationships(
        u"<Relationships><Relationship Id=\"a\" Target=\"x\"/><Relationship Id=\"b\" Type=\"t\"/>"
        u"<r:Relationship Id=\"a\" Type=\"t2\" Target=\"y\"/><Relationship id=\"c\" Target=\"z\"/></Relationships>"_s);
    EXPECT_EQ(rels.byId.size(), 1);
    EXPECT_EQ(rels.byId.value(u"a"_s).target, u"y"_s);
    EXPECT_EQ(rels.byId.value(u"a"_s).type, u"t2"_s);
    // Only an id attribute with a prefix names a relationship. The plain 256 is passed over, the
    // second element has no prefixed id and adds nothing, and in the third the first prefixed one,
    // rId2, wins over rId3.
    EXPECT_EQ(PPTXReader::parseSlideOrder(u"<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId7\"/><sldId id=\"3\"/>"
                                          u"<x:sldId x:id=\"rId2\" r:id=\"rId3\"/></p:sldIdLst>"_s),
              (QStringList{u"rId7"_s, u"rId2"_s}));
}

// A target is taken relative to the folder of the part that names it, given in `from`; `entry` is
// the expected name in the archive, without a leading slash.
struct ResolveCase
{
    const char *name;
    QString target;
    QString from;
    QString entry;
};
class ResolveTable : public ::testing::TestWithParam<ResolveCase>
{
};
TEST_P(ResolveTable, ResolvesTargets)
{
    EXPECT_EQ(PPTXReader::resolve(GetParam().target, GetParam().from), GetParam().entry);
}
// A leading slash starts from the root and ignores the holder. Otherwise ".." takes one folder off
// and does nothing once none is left: from ppt/slides, "../../../x.xml" uses up both folders, the
// third step has no effect, and x.xml remains. Empty and "." pieces vanish, so ".//a/./b.xml"
// beside ppt/p.xml is ppt/a/b.xml.
INSTANTIATE_TEST_SUITE_P(Cases, ResolveTable,
    ::testing::Values(ResolveCase{"relative", u"slides/slide1.xml"_s, u"ppt/presentation.xml"_s, u"ppt/slides/slide1.xml"_s},
                      ResolveCase{"parent", u"../notesSlides/notesSlide2.xml"_s, u"ppt/slides/slide2.xml"_s, u"ppt/notesSlides/notesSlide2.xml"_s},
                      ResolveCase{"from_root", u"/ppt/media/a.png"_s, u"ppt/slides/slide1.xml"_s, u"ppt/media/a.png"_s},
                      ResolveCase{"never_above_root", u"../../../x.xml"_s, u"ppt/slides/slide1.xml"_s, u"x.xml"_s},
                      ResolveCase{"empty_and_dot_pieces", u".//a/./b.xml"_s, u"ppt/p.xml"_s, u"ppt/a/b.xml"_s},
                      ResolveCase{"holder_at_root", u"a.xml"_s, u"p.xml"_s, u"a.xml"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// A million nested elements (3 MB of XML that deflate to a few kilobytes) make their part
// unreadable within a few hundred levels: a slide part is passed over, the deck's other slides
// read, and a presentation part fails the deck; all of it within 64 MiB of address space more,
// where the platform's reader alone would take about 250 MB.
TEST(PPTXReader, DeepNestingMakesThePartCorruptWithinBoundedMemory)
{
    const QString deep = nestedElements(1'000'000);
    // The depth sits in the second slide's own part, but in the third it sits in the notes part.
    // So the second slide is lost as a whole, while the third stays with empty notes, even though
    // "said" comes before the nesting.
    std::vector<TestSlide> slides{{u"slide1.xml"_s, testShape(u"title"_s, {u"First"_s}), {}, {}},
                                  {u"slide2.xml"_s, testShape(u"title"_s, {u"Deep"_s}) + deep, {}, {}},
                                  {u"slide3.xml"_s, testShape(u"title"_s, {u"Third"_s}), testShape(u"body"_s, {u"said"_s}) + deep, {}}};
    const QByteArray archive = TestZip::write(testDeckEntries(slides));
    EXPECT_LT(archive.size(), 64 * 1024);
    // The archive is built before the limit is set, so that only opening and reading it count
    // against the 64 MiB. EXPECT_EXIT runs this in a child process, which keeps the limit away
    // from the other tests.
    const auto readsWithinTheLimit = [&archive] {
        runWithinAddressSpace(rlim_t(64) << 20, [&] {
            const std::optional<PPTXReader::Result> deck = PPTXReader::read(*ZipReader::fromBytes(archive).reader);
            return deck && deck->slides.size() == 2 && deck->slides[0].title == u"First"_s
                && deck->slides[1].title == u"Third"_s && deck->slides[1].notes.isEmpty();
        });
    };
    EXPECT_EXIT(readsWithinTheLimit(), ::testing::ExitedWithCode(0), "");

    // Nesting up to the limit reads; one level past it does not.
    const auto nestedSlide = [](int levels) {
        return PPTXReader::parseShapes(u"<p:sld><p:cSld><p:spTree>"_s + testShape({}, {u"kept"_s})
                                       + nestedElements(levels) + u"</p:spTree></p:cSld></p:sld>"_s);
    };
    // The sld, cSld and spTree elements already take three levels, so maximumDepth - 3 more reach
    // the limit exactly and maximumDepth - 2 go one past it.
    EXPECT_FALSE(nestedSlide(int(XmlPart::maximumDepth) - 3).corrupt);
    EXPECT_EQ(nestedSlide(int(XmlPart::maximumDepth) - 3).bodies, QStringList{u"kept"_s});
    EXPECT_TRUE(nestedSlide(int(XmlPart::maximumDepth) - 2).corrupt);

    // The slide id comes before the deep elements, so this shows that a part found corrupt later
    // on is not used for what was read first. The same holds for the relationship "a" below.
    std::vector<TestZipEntry> deepPresentation = testDeckEntries(slides);
    for (TestZipEntry &entry : deepPresentation) {
        if (entry.name == u"ppt/presentation.xml"_s)
            entry.data = (u"<p:presentation><p:sldIdLst><p:sldId r:id=\"rId10\"/></p:sldIdLst>"_s + deep
                          + u"</p:presentation>"_s).toUtf8();
    }
    EXPECT_FALSE(readDeck(deepPresentation));
    EXPECT_TRUE(PPTXReader::parseRelationships(u"<Relationships><Relationship Id=\"a\" Target=\"x\"/>"_s + deep
                                                + u"</Relationships>"_s).byId.isEmpty());
}

// One slide part of 250 MiB named by nine slides: the first slide keeps 64 KiB of its text, the
// others are left empty once the deck's inflation budget is spent, the deck is marked partial,
// and the whole read stays within 400 MiB more address space, its record under a megabyte.
TEST(PPTXReader, FanOutDeckStaysWithinItsBudgets)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"fan-out.pptx"_s);
    {
        // The inner scope closes the file, so that all bytes are on disk before the child opens it
        // by its path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fanOutDeck(250LL * 1024 * 1024, 9));
    }
    const auto readsWithinTheLimit = [&] {
        runWithinAddressSpace(rlim_t(400) << 20, [&] {
            const ZipReader::Opened zip = ZipReader::open(path);
            std::optional<PPTXReader::Result> read = PPTXReader::read(*zip.reader);
            if (!read)
                return false;
            DeckRecord record;
            // The slides are copied, as bounded() may shorten the list it is given and the checks
            // below still look at the slides as read. It returns true when it had to cut, so false
            // here means that the reader had already kept to the limits.
            record.slides = read->slides;
            return read->truncated && !XmlPart::bounded(record.slides) && read->slides.size() == 9 && read->slides[0].body.size() <= XmlPart::maximumSlideText
                && read->slides[0].body.startsWith(u"Revenue grew"_s) && read->slides[8].body.isEmpty()
                && record.toJsonBytes().size() < 1024 * 1024;
        });
    };
    EXPECT_EXIT(readsWithinTheLimit(), ::testing::ExitedWithCode(0), "");
}

// Text cut to the limits: per slide, in field order, and per deck.
TEST(XmlPart, BoundedKeepsTheLimits)
{
    std::vector<SlideRecord> small{{1, u"Title"_s, u"Body"_s, u"Notes"_s, {}, false, false}};
    EXPECT_FALSE(XmlPart::bounded(small));
    EXPECT_EQ(small[0].notes, u"Notes"_s);

    // Title takes 5 characters and the body maximumSlideText - 10, which leaves 5 for the notes.
    // The three add up to the limit exactly, and only the last field is cut.
    const QString big(XmlPart::maximumSlideText - 10, u'x');
    std::vector<SlideRecord> one{{1, u"Title"_s, big, big, {}, false, false}};
    EXPECT_TRUE(XmlPart::bounded(one));
    EXPECT_EQ(one[0].title.size() + one[0].body.size() + one[0].notes.size(), XmlPart::maximumSlideText);
    EXPECT_EQ(one[0].title, u"Title"_s);

    // Each of these slides fits the limit for one slide, so only the limit for the deck can cut
    // here. Slides are served in order until it is used up, which leaves the last one empty.
    std::vector<SlideRecord> many(100, SlideRecord{1, {}, big, {}, {}, false, false});
    EXPECT_TRUE(XmlPart::bounded(many));
    qsizetype total = 0;
    for (const SlideRecord &slide : many)
        total += slide.body.size();
    EXPECT_EQ(total, XmlPart::maximumDeckText);
    EXPECT_TRUE(many.back().body.isEmpty());
}

// A text run or a tag longer than the platform's reader should hold whole ends the part there:
// what was read before it stays.
TEST(PPTXReader, OverlongTokensEndThePart)
{
    const QString run(XmlPart::maximumToken + 1, u'x');
    // One character too many, first as element text and then as an attribute value, because either
    // one can make a single token too long.
    for (const QString &overlong : {u"<p:sp><a:p><a:r><a:t>"_s + run + u"</a:t></a:r></a:p></p:sp>"_s,
                                    u"<p:sp descr=\""_s + run + u"\"/>"_s}) {
        // A new budget for each round; one left exhausted by the first would make the check of the
        // second prove nothing.
        XmlPart::TextBudget budget(XmlPart::maximumSlideText);
        const PPTXReader::ShapeText text = PPTXReader::parseShapes(
            (u"<p:sld><p:cSld><p:spTree>"_s + testShape({}, {u"before"_s}) + overlong + testShape({}, {u"after"_s})
             + u"</p:spTree></p:cSld></p:sld>"_s).toUtf8(), &budget);
        // The shape after the long token is well formed but isn't read, as the part ends there.
        // The exhausted budget is how a caller learns that text is missing.
        EXPECT_EQ(text.bodies, QStringList{u"before"_s});
        EXPECT_TRUE(budget.exhausted());
    }
}
