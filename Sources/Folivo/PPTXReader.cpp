/*
 * Follows a PowerPoint package from its presentation part to the slides and their notes, and
 * gathers their text into slide records. read() takes the slide order as relationship ids, looks
 * each up for its target, resolves that to an entry name and parses the part; a slide's own
 * relationships lead to its notes the same way. The parsers take text and return values, so each
 * can be used on its own. XML that breaks off ends their loops, and what was gathered by then is
 * returned.
 */
#include "PPTXReader.h"

#include "SearchText.h"
#include "ZipReader.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

using namespace Qt::Literals::StringLiterals;

namespace PPTXReader {

namespace {

// The part after the last ":" of a qualified name; the name itself when it has no pieces.
QStringView localName(QStringView qualified)
{
    qsizetype end = qualified.size();
    while (end > 0 && qualified[end - 1] == u':')
        --end;
    if (end == 0)
        return qualified;
    // "p:sp" gives "sp". Without a colon lastIndexOf() is -1, so the piece starts at 0 and the
    // whole name is taken.
    const qsizetype colon = qualified.left(end).lastIndexOf(u':');
    return qualified.mid(colon + 1, end - colon - 1);
}

// Attributes are matched by their exact written name; namespace processing is off.
std::optional<QString> attribute(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.qualifiedName() == name)
            return a.value().toString();
    }
    return std::nullopt;
}

// The parser every part is read with: names arrive qualified; the entity expansion limit of the
// reader stays as it is, so a part cannot grow without bound.
void prepare(QXmlStreamReader &reader)
{
    reader.setNamespaceProcessing(false);
}

// A part's text: absent when it cannot be read, is missing or is not UTF-8.
std::optional<QString> partText(const ZipReader &zip, const QString &name)
{
    const ZipReader::Read read = zip.read(name);
    if (!read.bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The bytes are decoded when the result becomes a QString, so hasError() means something only
    // after this line.
    QString text = decoder.decode(*read.bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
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

// A target is relative to the folder of the part that holds it: "../notesSlides/notesSlide3.xml"
// from "ppt/slides/slide3.xml" gives "ppt/notesSlides/notesSlide3.xml". One with a leading slash
// counts from the package's root. A ".." beyond the root is ignored.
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

Relationships parseRelationships(const QString &xml)
{
    Relationships result;
    QXmlStreamReader reader(xml);
    prepare(reader);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || localName(reader.qualifiedName()) != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const std::optional<QString> id = attribute(attributes, u"Id");
        const std::optional<QString> target = attribute(attributes, u"Target");
        if (id && target) {
            // The hash has no order of its own, so the ids are listed beside it. A repeated id
            // keeps its first place in the list while its target is replaced; each id listed is
            // thus in the hash exactly once.
            if (!result.byId.contains(*id))
                result.order.append(*id);
            result.byId.insert(*id, {attribute(attributes, u"Type").value_or(QString()), *target});
        }
    }
    return result;
}

QStringList parseSlideOrder(const QString &xml)
{
    QStringList ids;
    QXmlStreamReader reader(xml);
    prepare(reader);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || localName(reader.qualifiedName()) != u"sldId")
            continue;
        // The relationship id (r:id), not the numeric slide id.
        for (const QXmlStreamAttribute &a : reader.attributes()) {
            // Both attributes are called "id" once the prefix is off, so the colon tells them
            // apart: from id="256" r:id="rId2" this takes "rId2". The prefix itself may be any.
            if (a.qualifiedName().contains(u':') && localName(a.qualifiedName()) == u"id") {
                ids.append(a.value().toString());
                break;
            }
        }
    }
    return ids;
}

// Collects a part's paragraphs in one pass, each going to the innermost open shape, or to `loose`
// when none is open. Whether a shape is a title or skipped is learnt from a placeholder inside it,
// so its paragraphs wait on the stack until the shape ends.
ShapeText parseShapes(const QString &xml)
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
        qint64 depth = 0;
        bool taken = false;
    };

    ShapeText out;
    std::vector<Shape> stack;
    std::vector<Alternate> alternates;
    QString paragraph;
    bool inText = false;
    qint64 depth = 0;

    QXmlStreamReader reader(xml);
    prepare(reader);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = localName(reader.qualifiedName());
            // Only direct children of the innermost AlternateContent count: opened at depth 5, its
            // Choice stands at depth 6. Deeper elements of the same name are read as usual.
            if (!alternates.empty() && alternates.back().depth == depth - 1 && (name == u"Choice" || name == u"Fallback")) {
                if (alternates.back().taken) {
                    // This reads past the end tag too, so the EndElement case never sees it and
                    // the depth must be taken back here.
                    reader.skipCurrentElement();
                    --depth;
                    break;
                }
                alternates.back().taken = true;
            }
            if (name == u"AlternateContent") {
                alternates.push_back({depth, false});
            } else if (name == u"sld") {
                // Without a `show` attribute the optional is empty and unequal to "0", so the
                // slide is not hidden.
                out.hidden = attribute(reader.attributes(), u"show") == u"0"_s;
            } else if (name == u"sp") {
                stack.push_back({});
            } else if (name == u"ph") {
                if (!stack.empty()) {
                    // A placeholder without a type matches neither list, and its shape is read as
                    // body text.
                    const QString type = attribute(reader.attributes(), u"type").value_or(QString());
                    if (type == u"title" || type == u"ctrTitle")
                        stack.back().isTitle = true;
                    if (skippedPlaceholders.contains(type))
                        stack.back().isSkipped = true;
                }
            } else if (name == u"t") {
                // White space between elements also arrives as Characters; the flag keeps it out
                // of the paragraph.
                inText = true;
            } else if (name == u"br" || name == u"tab") {
                // Stands in for the break so that the words on its sides do not run together;
                // squeezed() at the end of the paragraph deals with surplus spaces.
                paragraph += u' ';
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Pieces are joined without a space, because one word may be spread over several runs:
            // "Qua" and "rter" make "Quarter".
            if (inText && !reader.isCDATA())
                paragraph += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = localName(reader.qualifiedName());
            // Compared before the depth goes down, while it is still that of the element now
            // ending, the same value that was stored at its start.
            if (!alternates.empty() && alternates.back().depth == depth)
                alternates.pop_back();
            --depth;
            if (name == u"t") {
                inText = false;
            } else if (name == u"p") {
                const QString text = SearchText::squeezed(paragraph);
                paragraph.clear();
                if (!text.isEmpty())
                    (stack.empty() ? out.loose : stack.back().paragraphs).append(text);
            } else if (name == u"sp" && !stack.empty()) {
                // An inner shape ends first, so its text comes before that of the shape around it.
                // The skipped mark outweighs the title mark.
                Shape shape = std::move(stack.back());
                stack.pop_back();
                if (!shape.isSkipped && !shape.paragraphs.isEmpty())
                    (shape.isTitle ? out.titles : out.bodies).append(shape.paragraphs);
            }
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// Slides whose relationship or part is missing are passed over, and the rest are still read. A
// package whose presentation names no readable slide gives a result with an empty list, not
// nothing.
std::optional<Result> read(const ZipReader &zip)
{
    const QString presentationPart = u"ppt/presentation.xml"_s;
    const std::optional<QString> presentation = partText(zip, presentationPart);
    if (!presentation)
        return std::nullopt;
    const QHash<QString, Relationship> relationships =
        parseRelationships(partText(zip, u"ppt/_rels/presentation.xml.rels"_s).value_or(QString())).byId;

    Result result;
    for (const QString &id : parseSlideOrder(*presentation)) {
        const auto relationship = relationships.constFind(id);
        if (relationship == relationships.constEnd())
            continue;
        const QString slidePart = resolve(relationship->target, presentationPart);
        const std::optional<QString> slideText = partText(zip, slidePart);
        if (!slideText)
            continue;
        const ShapeText slide = parseShapes(*slideText);

        QString notes;
        const Relationships slideRelationships =
            parseRelationships(partText(zip, relationshipsPartOf(slidePart)).value_or(QString()));
        // Of several notes relationships, the first in the part's order.
        std::optional<QString> notesTarget;
        for (const QString &relationshipId : slideRelationships.order) {
            // Safe to look up without a test, since parseRelationships() puts an id in both
            // members together.
            const Relationship &candidate = slideRelationships.byId[relationshipId];
            // Only the end of the type is compared: its beginning differs between the transitional
            // and strict forms of the format.
            if (candidate.type.endsWith(u"/notesSlide")) {
                notesTarget = candidate.target;
                break;
            }
        }
        if (notesTarget) {
            // This target is relative to the slide, not to the presentation.
            if (const std::optional<QString> notesText = partText(zip, resolve(*notesTarget, slidePart))) {
                const ShapeText notesShapes = parseShapes(*notesText);
                // Titles on the notes page are left out; only its other text counts as notes.
                notes = SearchText::trimmed(paragraphsFollowedBy(notesShapes.bodies, notesShapes.loose).join(u'\n'));
            }
        }

        SlideRecord record;
        // Counts the slides read, so there are no gaps: when the second of three cannot be had,
        // the third becomes number 2.
        record.number = qint64(result.slides.size()) + 1;
        record.title = SearchText::squeezed(slide.titles.join(u' '));
        record.body = SearchText::trimmed(paragraphsFollowedBy(slide.bodies, slide.loose).join(u'\n'));
        record.notes = notes;
        record.skipped = slide.hidden;
        result.slides.push_back(std::move(record));
    }
    result.thumbnail = zip.read(u"docProps/thumbnail.jpeg"_s).bytes;
    return result;
}

} // namespace PPTXReader
