/*
 * Turns an OpenDocument presentation's XML into slide records in one streaming pass. Both `read`
 * overloads end in `parseContent`: the one taking a path loads a flat file itself or opens the
 * package, and the other takes content.xml out of that package. The parser remembers open elements
 * by their depth, gathers one paragraph at a time and files it under the latest page as title,
 * body or notes when the paragraph closes. Names of hidden styles are collected on the way and
 * matched to the pages after the last element.
 */
#include "ODPReader.h"

#include "SearchText.h"
#include "XmlPart.h"
#include "ZipReader.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace ODPReader {

namespace {

// Names are matched without their prefix: "draw:page" gives "page", and a name without a colon
// comes back unchanged.
QStringView localName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(u':');
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// An attribute by its local name, whatever its prefix.
QString attribute(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (localName(a.qualifiedName()) == name)
            return a.value().toString();
    }
    return {};
}

} // namespace

std::optional<Result> parseContent(const QByteArray &xml)
{
    // A paragraph anywhere inside a shape of one of these classes is dropped.
    static const QSet<QString> skippedClasses{u"page-number"_s, u"date-time"_s, u"footer"_s, u"header"_s};
    struct Page
    {
        QStringList titles;
        QStringList bodies;
        QStringList notes;
        QString style;
    };
    // A shape with a placeholder class, open at `depth`.
    struct Placeholder
    {
        qint64 depth;
        QString kind;
    };

    Result result;
    QSet<QString> hiddenStyles;
    QString pageStyle; // the drawing-page style being read
    std::vector<Page> pages;
    std::vector<Placeholder> placeholders;
    qint64 notesDepth = 0;     // the depth of the open notes page, or 0
    qint64 paragraphDepth = 0; // the depth of the open paragraph, or 0
    QString paragraph;
    // What the deck may still take. Each page is allotted the smaller of this and the limit for
    // one slide.
    qsizetype deckLeft = XmlPart::maximumDeckText;
    std::optional<XmlPart::TextBudget> budget;

    // Charges the deck for what the open page used: its allotment less what is left of it. With
    // 1000 allotted and 400 left, `deckLeft` falls by 600. The allotment is worked out again here,
    // so this has to run before `deckLeft` changes or the next budget replaces this one. Before
    // the first page there is no budget and nothing happens.
    const auto finishPage = [&] {
        if (budget) {
            deckLeft -= std::min(XmlPart::maximumSlideText, deckLeft) - budget->left();
            result.truncated = result.truncated || budget->exhausted();
        }
    };

    XmlPart::Reader reader(xml);
    const QXmlStreamReader &x = reader.xml();
    for (auto token = reader.next(); token != QXmlStreamReader::NoToken; token = reader.next()) {
        const qint64 depth = reader.depth();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = localName(x.qualifiedName());
            if (name == u"style" && attribute(x.attributes(), u"family") == u"drawing-page") {
                pageStyle = attribute(x.attributes(), u"name");
            } else if (name == u"drawing-page-properties" && attribute(x.attributes(), u"visibility") == u"hidden") {
                hiddenStyles.insert(pageStyle);
            } else if (name == u"page" && paragraphDepth == 0) {
                finishPage();
                pages.push_back({{}, {}, {}, attribute(x.attributes(), u"style-name")});
                budget.emplace(std::min(XmlPart::maximumSlideText, deckLeft));
                placeholders.clear();
            } else if (name == u"notes" && !pages.empty()) {
                notesDepth = depth;
            } else if ((name == u"p" || name == u"h") && paragraphDepth == 0) {
                // A paragraph nested in an open one does not start afresh; its text joins the
                // outer paragraph, which ends at its own depth.
                paragraphDepth = depth;
                paragraph.clear();
            } else if (paragraphDepth > 0 && (name == u"s" || name == u"tab" || name == u"line-break")) {
                // These elements stand for white space and carry no characters, so without the
                // added space the words on either side would run together.
                paragraph += u' ';
            } else {
                // Any other element with a class attribute counts as a placeholder while it is
                // open, provided a page has begun and no paragraph is open.
                const QString kind = attribute(x.attributes(), u"class");
                if (!kind.isEmpty() && !pages.empty() && paragraphDepth == 0)
                    placeholders.push_back({depth, kind});
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (paragraphDepth > 0 && budget && !x.isComment())
                budget->append(paragraph, x.text());
        } else if (token == QXmlStreamReader::EndElement) {
            // depth() no longer counts the element that ends here.
            if (!placeholders.empty() && placeholders.back().depth == depth + 1)
                placeholders.pop_back();
            // An element that started at depth 5 ends with `depth()` at 4, hence the comparison
            // with one more.
            if (notesDepth == depth + 1)
                notesDepth = 0;
            if (paragraphDepth == depth + 1) {
                paragraphDepth = 0;
                const QString text = SearchText::squeezed(paragraph);
                paragraph.clear();
                if (text.isEmpty() || pages.empty())
                    continue;
                // All open placeholders are searched, not just the innermost, so a shape nested in
                // a footer is left out as well.
                const bool skipped = std::any_of(placeholders.cbegin(), placeholders.cend(), [](const Placeholder &p) {
                    return skippedClasses.contains(p.kind);
                });
                if (skipped)
                    continue;
                Page &page = pages.back();
                // Notes are tested first: a title placeholder on the notes page adds to the notes,
                // not to the slide's title.
                if (notesDepth > 0)
                    page.notes.append(text);
                else if (std::any_of(placeholders.cbegin(), placeholders.cend(), [](const Placeholder &p) { return p.kind == u"title"; }))
                    page.titles.append(text);
                else
                    page.bodies.append(text);
            }
        }
    }
    // Nesting too deep discards the whole result, whereas a cut reader below just marks it
    // truncated.
    if (reader.tooDeep())
        return std::nullopt;
    // No further page start follows the last page, so it is settled here.
    finishPage();
    result.truncated = result.truncated || reader.cut();
    for (const Page &page : pages) {
        SlideRecord record;
        record.number = qint64(result.slides.size()) + 1;
        record.title = SearchText::squeezed(page.titles.join(u' '));
        record.body = SearchText::trimmed(page.bodies.join(u'\n'));
        record.notes = SearchText::trimmed(page.notes.join(u'\n'));
        // Looked up after the whole pass, so a style may stand before or after the pages that use
        // it. A page without a style name is not hidden.
        record.skipped = !page.style.isEmpty() && hiddenStyles.contains(page.style);
        result.slides.push_back(std::move(record));
    }
    // `bounded` stands on the left of the `||` so that it runs even when the result is already
    // marked truncated.
    result.truncated = XmlPart::bounded(result.slides) || result.truncated;
    return result;
}

std::optional<Result> read(const ZipReader &package)
{
    XmlPart::Parts parts(package);
    const std::optional<QByteArray> content = parts.text(u"content.xml"_s);
    if (!content)
        return std::nullopt;
    return parseContent(*content);
}

std::optional<Result> read(const QString &path)
{
    if (QFileInfo(path).suffix().compare(u"fodp"_s, Qt::CaseInsensitive) == 0) {
        QFile file(path);
        // The size is checked before reading, so an oversized file is not loaded into memory.
        if (!file.open(QIODevice::ReadOnly) || file.size() > XmlPart::maximumDeckInflated)
            return std::nullopt;
        const QByteArray xml = file.readAll();
        // A flat file in another encoding gives nothing, whatever encoding its XML declares.
        if (!xml.isValidUtf8())
            return std::nullopt;
        return parseContent(xml);
    }
    const ZipReader::Opened package = ZipReader::open(path);
    if (!package.reader)
        return std::nullopt;
    return read(*package.reader);
}

} // namespace ODPReader
