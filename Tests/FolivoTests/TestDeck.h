/*
 * Writes small PowerPoint packages as XML strings, without needing an office program. Shapes made
 * by testShape go as raw XML into a TestSlide, and testDeckEntries turns the slides into package
 * parts, returned unzipped so that a test can still change them. fanOutDeck takes its own path and
 * returns the finished zip bytes. Text is not escaped on the way, so callers pass an ampersand or
 * a less-than sign already written as an entity.
 */
#pragma once

#include "TestZip.h"

#include <QString>
#include <QStringList>

#include <vector>

// A PowerPoint package written by the tests: the presentation part lists the slides in the
// given order, each slide part holds the given XML body, and a slide may have a notes part.
struct TestSlide
{
    // Serves as both the part's name and the relationship's target, so each slide of a deck needs
    // its own.
    QString file;     // "slide1.xml"
    QString spTree;   // the shapes, inside <p:cSld><p:spTree>
    QString notes;    // notes page shapes; empty: no notes part
    QString sldAttributes; // e.g. show="0"
};

// Null and empty differ here: a null placeholder gives a plain shape, an empty one a placeholder
// without a type, and "title" one of that type.
inline QString testShape(const QString &placeholder, const QStringList &paragraphs)
{
    QString body;
    for (const QString &p : paragraphs)
        body += QStringLiteral("<a:p><a:r><a:t>%1</a:t></a:r></a:p>").arg(p);
    const QString ph = placeholder.isNull() ? QString()
        : placeholder.isEmpty()             ? QStringLiteral("<p:nvPr><p:ph/></p:nvPr>")
                                            : QStringLiteral("<p:nvPr><p:ph type=\"%1\"/></p:nvPr>").arg(placeholder);
    return QStringLiteral("<p:sp><p:nvSpPr>%1</p:nvSpPr><p:txBody>%2</p:txBody></p:sp>").arg(ph, body);
}

// `order` holds indexes into `slides`. A slide left out of it still gets its part and
// relationship, but the presentation does not list it: with three slides and the order {2, 0}, the
// list names ids 258 and 256 (rId12 and rId10), and the slide at index 1 is only in the package.
inline std::vector<TestZipEntry> testDeckEntries(const std::vector<TestSlide> &slides, const QList<int> &order = {})
{
    const QString ns = QStringLiteral(
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"");
    const QString relType = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    QString ids;
    QString rels;
    std::vector<TestZipEntry> entries;
    QList<int> listed = order;
    if (listed.isEmpty()) {
        for (int i = 0; i < int(slides.size()); ++i)
            listed.append(i);
    }
    // Slide ids start at 256, the lowest value PresentationML allows. Both numbers come from the
    // slide's index, not its place in the list, so they match the relationships written below.
    for (int i : listed)
        ids += QStringLiteral("<p:sldId id=\"%1\" r:id=\"rId%2\"/>").arg(256 + i).arg(i + 10);
    for (int i = 0; i < int(slides.size()); ++i) {
        const TestSlide &slide = slides[size_t(i)];
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2slide\" Target=\"slides/%3\"/>").arg(i + 10).arg(relType, slide.file);
        entries.push_back({QStringLiteral("ppt/slides/") + slide.file,
                           QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<p:sld %1 %2><p:cSld><p:spTree>%3</p:spTree></p:cSld></p:sld>")
                               .arg(ns, slide.sldAttributes, slide.spTree).toUtf8()});
        if (!slide.notes.isEmpty()) {
            const QString notesFile = QStringLiteral("notesSlide%1.xml").arg(i + 1);
            // The layout relationship comes first, so the notes are found only by a reader that
            // goes by the type and not by the position.
            entries.push_back({QStringLiteral("ppt/slides/_rels/") + slide.file + QStringLiteral(".rels"),
                               QStringLiteral("<Relationships><Relationship Id=\"rId1\" Type=\"%1slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>"
                                              "<Relationship Id=\"rId2\" Type=\"%1notesSlide\" Target=\"../notesSlides/%2\"/></Relationships>")
                                   .arg(relType, notesFile).toUtf8()});
            entries.push_back({QStringLiteral("ppt/notesSlides/") + notesFile,
                               QStringLiteral("<p:notes %1><p:cSld><p:spTree>%2</p:spTree></p:cSld></p:notes>").arg(ns, slide.notes).toUtf8()});
        }
    }
    entries.push_back({QStringLiteral("ppt/presentation.xml"),
                       QStringLiteral("<?xml version=\"1.0\"?><p:presentation %1><p:sldIdLst>%2</p:sldIdLst></p:presentation>").arg(ns, ids).toUtf8()});
    entries.push_back({QStringLiteral("ppt/_rels/presentation.xml.rels"),
                       QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">%1</Relationships>").arg(rels).toUtf8()});
    return entries;
}

// An element nested `levels` deep: about three bytes a level, a few hundred bytes deflated.
inline QString nestedElements(int levels)
{
    // Each level takes seven characters, three to open and four to close: 1000 levels make 7000.
    return QStringLiteral("<a>").repeated(levels) + QStringLiteral("</a>").repeated(levels);
}

// A "fan-out" package: one slide part of about `partBytes` bytes of paragraphs (or one text run
// when `oneRun`), named by `slides` slides of the presentation.
inline QByteArray fanOutDeck(qsizetype partBytes, int slides, bool oneRun = false)
{
    QByteArray part = "<p:sld xmlns:a=\"a\" xmlns:p=\"p\"><p:cSld><p:spTree><p:sp><p:txBody>";
    const QByteArray paragraph = "<a:p><a:r><a:t>Revenue grew in every region this quarter</a:t></a:r></a:p>";
    if (oneRun)
        part += "<a:p><a:r><a:t>";
    part.reserve(partBytes + 256);
    // Stops at the first size that reaches `partBytes`, so the part ends up longer by at most one
    // piece and the closing tags, which the 256 spare bytes reserved above cover.
    while (part.size() < partBytes)
        part += oneRun ? QByteArrayView("Revenue grew in every region ") : QByteArrayView(paragraph);
    if (oneRun)
        part += "</a:t></a:r></a:p>";
    part += "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
    QString ids;
    QString rels;
    // Every relationship has the same target: 100 slides over a part of 1 MB store that part once,
    // but a reader that parses it anew for each slide goes through 100 MB.
    for (int i = 0; i < slides; ++i) {
        ids += QStringLiteral("<p:sldId id=\"%1\" r:id=\"rId%2\"/>").arg(256 + i).arg(i + 10);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide\" Target=\"slides/slide1.xml\"/>").arg(i + 10);
    }
    std::vector<TestZipEntry> entries;
    entries.push_back({QStringLiteral("ppt/presentation.xml"),
                       QStringLiteral("<p:presentation xmlns:p=\"p\" xmlns:r=\"r\"><p:sldIdLst>%1</p:sldIdLst></p:presentation>").arg(ids).toUtf8()});
    entries.push_back({QStringLiteral("ppt/_rels/presentation.xml.rels"), QStringLiteral("<Relationships>%1</Relationships>").arg(rels).toUtf8()});
    entries.push_back({QStringLiteral("ppt/slides/slide1.xml"), std::move(part)});
    return TestZip::write(entries);
}
