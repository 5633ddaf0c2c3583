/*
 * Turns the XML parts of a presentation package into slide records. read() takes the slide ids in
 * the order the presentation part lists them, finds each one's part through the relationships, and
 * runs the same shape parser over the slide and its notes. The parsers compare the local names of
 * elements, so the prefix a writer chose does not matter. Two limits run through the work: Parts
 * watches over what is inflated, and a TextBudget made for each slide is shared by its text and
 * notes. Whatever is left out on account of either ends up in Result::truncated.
 */
#include "PPTXReader.h"

#include "SearchText.h"
#include "ZipReader.h"

#include <QXmlStreamReader>

using namespace Qt::Literals::StringLiterals;

namespace PPTXReader {

namespace {

// The part after the last ":" of a qualified name; the name itself when it has no pieces.
QStringView localName(QStringView qualified)
{
    // Colons at the end are passed over first, so "a:" gives "a". For "p:sp" the colon is at 1 and
    // the part taken starts at 2; without a colon lastIndexOf gives -1 and the same sum starts at
    // 0.
    qsizetype end = qualified.size();
    while (end > 0 && qualified[end - 1] == u':')
        --end;
    if (end == 0)
        return qualified;
    const qsizetype colon = qualified.left(end).lastIndexOf(u':');
    return qualified.mid(colon + 1, end - colon - 1);
}

// Attributes are matched by their exact written name; namespace processing is off.
std::optional<QString> attribute(const QXmlStreamAttributes &attributes, QStringView name)
{
    // An absent attribute gives nothing, while one written as "" gives an empty string;
    // parseRelationships relies on the difference.
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.qualifiedName() == name)
            return a.value().toString();
    }
    return std::nullopt;
}

// "ppt/slides/slide3.xml" → "ppt/slides/_rels/slide3.xml.rels"
QString relationshipsPartOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : part.left(slash);
    return folder + u"/_rels/"_s + part.mid(slash + 1) + u".rels"_s;
}

QStringList paragraphsFollowedBy(const QStringList &first, const QStringList &second)
{
    return first + second;
}

} // namespace

// "../notesSlides/notesSlide3.xml" from "ppt/slides/slide3.xml" starts as ppt, slides; ".."
// removes slides, and the result is "ppt/notesSlides/notesSlide3.xml". Surplus ".." pieces stop at
// the package root. A target with a leading "/" only loses that slash, and its other pieces stay
// as written.
QString resolve(const QString &target, const QString &from)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    const qsizetype slash = from.lastIndexOf(u'/');
    QStringList parts = slash < 0 ? QStringList() : from.left(slash).split(u'/', Qt::SkipEmptyParts);
    for (const QString &piece : target.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (piece != u".") {
            parts.append(piece);
        }
    }
    return parts.join(u'/');
}

Relationships parseRelationships(const QByteArray &xml)
{
    Relationships result;
    XmlPart::Reader reader(xml);
    for (auto token = reader.next(); token != QXmlStreamReader::NoToken; token = reader.next()) {
        if (token != QXmlStreamReader::StartElement || localName(reader.xml().qualifiedName()) != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = reader.xml().attributes();
        const std::optional<QString> id = attribute(attributes, u"Id");
        const std::optional<QString> target = attribute(attributes, u"Target");
        // An element without an id or a target names nothing that could be looked up and is passed
        // over; a missing type is tolerated.
        if (id && target) {
            // An id keeps its first place in the order even when its value is replaced below: the
            // ids a, b, a give the order a, b, with the target of the second a.
            if (!result.byId.contains(*id))
                result.order.append(*id);
            result.byId.insert(*id, {attribute(attributes, u"Type").value_or(QString()), *target});
        }
    }
    // Whatever was gathered before the depth limit is thrown away. read() does not look at this
    // flag: with an empty table it simply finds no slides, or no notes.
    if (reader.tooDeep())
        return {{}, {}, true};
    return result;
}

QStringList parseSlideOrder(const QByteArray &xml, bool *corrupt)
{
    QStringList ids;
    XmlPart::Reader reader(xml);
    for (auto token = reader.next(); token != QXmlStreamReader::NoToken; token = reader.next()) {
        if (token != QXmlStreamReader::StartElement || localName(reader.xml().qualifiedName()) != u"sldId")
            continue;
        // The relationship id (r:id), not the numeric slide id.
        for (const QXmlStreamAttribute &a : reader.xml().attributes()) {
            // The colon is what tells the two ids apart, since the numeric one is written without
            // a prefix. Any prefix will do, not just "r".
            if (a.qualifiedName().contains(u':') && localName(a.qualifiedName()) == u"id") {
                ids.append(a.value().toString());
                break;
            }
        }
    }
    if (corrupt)
        *corrupt = reader.tooDeep();
    return reader.tooDeep() ? QStringList() : ids;
}

// One pass over the part. Text gathers in `paragraph`, moves to the innermost open shape when the
// paragraph ends, and is filed under titles or bodies when that shape ends. Paragraphs met while
// no shape is open go to `loose`.
ShapeText parseShapes(const QByteArray &xml, XmlPart::TextBudget *budget)
{
    static const QStringList skippedPlaceholders{u"sldNum"_s, u"dt"_s, u"ftr"_s, u"hdr"_s, u"sldImg"_s};
    struct Shape
    {
        bool isTitle = false;
        bool isSkipped = false;
        QStringList paragraphs;
    };
    // An mc:AlternateContent offers one content several ways; only its first Choice is read, or
    // its Fallback when it has no Choice, so the text is not taken twice.
    struct Alternate
    {
        // The depth of the AlternateContent element itself, by which its direct children and its
        // own end are recognised.
        qint64 depth = 0;
        bool taken = false;
    };

    ShapeText out;
    std::vector<Shape> stack;
    std::vector<Alternate> alternates;
    QString paragraph;
    bool inText = false;
    const auto append = [&](QStringView text) {
        if (budget)
            budget->append(paragraph, text);
        else
            paragraph += text;
    };

    XmlPart::Reader reader(xml);
    const QXmlStreamReader &xmlReader = reader.xml();
    for (auto token = reader.next(); token != QXmlStreamReader::NoToken; token = reader.next()) {
        // At a start tag the depth already counts the element that starts, so a Choice directly
        // inside an AlternateContent at depth 5 is at depth 6.
        const qint64 depth = reader.depth();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = localName(xmlReader.qualifiedName());
            if (!alternates.empty() && alternates.back().depth == depth - 1 && (name == u"Choice" || name == u"Fallback")) {
                // One branch has been read already, so this one is skipped whole, shapes and all.
                // The flag is set by whichever branch comes first.
                if (alternates.back().taken) {
                    reader.skipCurrentElement();
                    break;
                }
                alternates.back().taken = true;
            }
            if (name == u"AlternateContent") {
                alternates.push_back({depth, false});
            } else if (name == u"sld") {
                // Without a "show" attribute the comparison is between nothing and "0", which is
                // false, so the slide counts as shown.
                out.hidden = attribute(xmlReader.attributes(), u"show") == u"0"_s;
            } else if (name == u"sp") {
                stack.push_back({});
            } else if (name == u"ph") {
                // A placeholder mark outside every shape has nothing to apply to. One without a
                // type leaves both flags false, and the shape's text goes to the bodies.
                if (!stack.empty()) {
                    const QString type = attribute(xmlReader.attributes(), u"type").value_or(QString());
                    if (type == u"title" || type == u"ctrTitle")
                        stack.back().isTitle = true;
                    if (skippedPlaceholders.contains(type))
                        stack.back().isSkipped = true;
                }
            } else if (name == u"t") {
                inText = true;
            } else if (name == u"br" || name == u"tab") {
                // A space keeps the words on both sides apart: "one", a break and "two" read "one
                // two", not "onetwo".
                append(u" ");
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Characters outside a text element, such as the indentation between tags, are not
            // slide text.
            if (inText && !xmlReader.isCDATA())
                append(xmlReader.text());
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = localName(xmlReader.qualifiedName());
            // depth() no longer counts the element that ends here.
            if (!alternates.empty() && alternates.back().depth == depth + 1)
                alternates.pop_back();
            if (name == u"t") {
                inText = false;
            } else if (name == u"p") {
                const QString text = SearchText::squeezed(paragraph);
                // Cleared even when nothing is kept, or the next paragraph would begin with this
                // one's leftovers.
                paragraph.clear();
                if (!text.isEmpty())
                    (stack.empty() ? out.loose : stack.back().paragraphs).append(text);
            } else if (name == u"sp" && !stack.empty()) {
                Shape shape = std::move(stack.back());
                stack.pop_back();
                // Decided only now, because the placeholder's type is known for certain once the
                // whole shape has been read. Bodies therefore stand in the order in which their
                // shapes end.
                if (!shape.isSkipped && !shape.paragraphs.isEmpty())
                    (shape.isTitle ? out.titles : out.bodies).append(shape.paragraphs);
            }
            break;
        }
        default:
            break;
        }
    }
    if (reader.tooDeep())
        return ShapeText{{}, {}, {}, false, true};
    // read() sees this through budget.exhausted() and reports the deck as truncated.
    if (reader.cut() && budget)
        budget->take(budget->left() + 1); // marks the slide's text as cut
    return out;
}

std::optional<Result> read(const ZipReader &zip)
{
    XmlPart::Parts parts(zip);
    const QString presentationPart = u"ppt/presentation.xml"_s;
    const std::optional<QByteArray> presentation = parts.text(presentationPart);
    if (!presentation)
        return std::nullopt;
    bool corrupt = false;
    const QStringList order = parseSlideOrder(*presentation, &corrupt);
    if (corrupt)
        return std::nullopt;
    // Without this part no id can be resolved, and the result is a deck without slides rather than
    // nothing.
    const QHash<QString, Relationship> relationships =
        parseRelationships(parts.text(u"ppt/_rels/presentation.xml.rels"_s).value_or(QByteArray())).byId;

    Result result;
    qsizetype deckText = XmlPart::maximumDeckText;
    for (const QString &id : order) {
        const auto relationship = relationships.constFind(id);
        if (relationship == relationships.constEnd())
            continue;
        const QString slidePart = resolve(relationship->target, presentationPart);
        const std::optional<QByteArray> slideText = parts.text(slidePart);
        SlideRecord record;
        // Counted from the records kept, so ids that are passed over leave no gap: if the second
        // of three cannot be resolved, the third becomes slide 2.
        record.number = qint64(result.slides.size()) + 1;
        if (!slideText) {
            // A part left out to keep within the deck's budget is still a slide: the pictures
            // count on the numbering.
            if (parts.overBudget() && zip.entries().contains(slidePart)) {
                result.truncated = true;
                result.slides.push_back(std::move(record));
            }
            continue;
        }
        // Once the deck's share is used up the budget is 0: later slides still get a record, but
        // no text.
        XmlPart::TextBudget budget(std::min(XmlPart::maximumSlideText, deckText));
        const ShapeText slide = parseShapes(*slideText, &budget);
        if (slide.corrupt)
            continue;

        QString notes;
        const Relationships slideRelationships =
            parseRelationships(parts.text(relationshipsPartOf(slidePart)).value_or(QByteArray()));
        // Of several notes relationships, the first in the part's order.
        std::optional<QString> notesTarget;
        for (const QString &relationshipId : slideRelationships.order) {
            const Relationship &candidate = slideRelationships.byId[relationshipId];
            // Only the end of the type is compared, so the address before it may differ between
            // writers.
            if (candidate.type.endsWith(u"/notesSlide")) {
                notesTarget = candidate.target;
                break;
            }
        }
        if (notesTarget) {
            if (const std::optional<QByteArray> notesText = parts.text(resolve(*notesTarget, slidePart))) {
                // The notes get what the slide's own text has left of the budget, so they are the
                // first to be cut. Titles on the notes page are not used, and notes nested too
                // deep come back empty while the slide is kept.
                const ShapeText notesShapes = parseShapes(*notesText, &budget);
                notes = SearchText::trimmed(paragraphsFollowedBy(notesShapes.bodies, notesShapes.loose).join(u'\n'));
            }
        }

        record.title = SearchText::squeezed(slide.titles.join(u' '));
        // Loose paragraphs come after those of all shapes, wherever they stood on the slide.
        record.body = SearchText::trimmed(paragraphsFollowedBy(slide.bodies, slide.loose).join(u'\n'));
        record.notes = notes;
        record.skipped = slide.hidden;
        // The line breaks added by joining can make a record longer than its budget. With 10 left,
        // a record of 12 takes 10, so the remainder never falls below 0.
        deckText -= std::min(deckText, record.title.size() + record.body.size() + record.notes.size());
        result.truncated = result.truncated || budget.exhausted();
        result.slides.push_back(std::move(record));
    }
    // In the statement that follows, bounded() has to stay first: it does the cutting, and ||
    // would skip it if `truncated` were already true.
    result.thumbnail = parts.bytes(u"docProps/thumbnail.jpeg"_s);
    // Paragraphs joined with line breaks can pass a slide's limit by a little: cut to it exactly.
    result.truncated = XmlPart::bounded(result.slides) || result.truncated || parts.overBudget();
    return result;
}

} // namespace PPTXReader
