/*
 * Makes real presentation files for the tests by writing flat OpenDocument XML and having
 * LibreOffice convert it. Small helpers build frames, notes and pages as strings, and
 * flatPresentation wraps the pages in the styles they name. ensure() keeps one fixed deck in four
 * formats in the build folder and makes it again only when its source changed or a file is
 * missing; writeCopies multiplies that deck. writeFortyDecks instead converts decks of
 * pseudo-random words from writeGenerated. Text goes into the XML unescaped, so it must not hold
 * markup characters.
 */
#include "TestDecks.h"

#include "Processes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace TestDecks {

namespace {

// The words exist only as pixels: no text element of a deck contains "Pipeline doubled", so only
// reading the picture itself can find it. Drawing text needs a QGuiApplication. The result is
// base64, as the binary-data element holds it.
QByteArray pictureOfText()
{
    QImage image(800, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(u"DejaVu Sans"_s);
    // A size in pixels keeps the text equally large in the image whatever the screen's resolution.
    font.setPixelSize(64);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, u"Pipeline doubled"_s);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

// A placeholder of the slide's layout; LibreOffice writes it as one only with a presentation style.
QString frame(const QString &cls, const QString &geometry, const QString &content)
{
    // `cls` also picks the style "pr-" plus its name, and flatPresentation defines those for
    // "title" and "outline" only. Passing all three strings to one arg call replaces them in a
    // single pass, so a "%1" inside the content stays as it is.
    return u"<draw:frame presentation:style-name=\"pr-%1\" presentation:class=\"%1\" presentation:placeholder=\"false\" "
           u"presentation:user-transformed=\"true\" draw:layer=\"layout\" %2><draw:text-box>%3</draw:text-box></draw:frame>"_s
        .arg(cls, geometry, content);
}

QString textBox(const QString &geometry, const QString &content)
{
    // Has no presentation class, so this is a free text box and not a placeholder of the layout.
    return u"<draw:frame draw:layer=\"layout\" %1><draw:text-box>%2</draw:text-box></draw:frame>"_s.arg(geometry, content);
}

QString title(const QString &text)
{
    // The position repeats that of the title placeholder in the page layout and the master page
    // below; change them together. The same goes for the outline in bullets().
    return frame(u"title"_s, u"svg:x=\"1cm\" svg:y=\"0.6cm\" svg:width=\"26cm\" svg:height=\"2.6cm\""_s,
                 u"<text:p><text:span text:style-name=\"Ttitle\">%1</text:span></text:p>"_s.arg(text));
}

QString bullets(const QStringList &items)
{
    QString list;
    for (const QString &item : items)
        list += u"<text:list-item><text:p><text:span text:style-name=\"Tbody\">%1</text:span></text:p></text:list-item>"_s.arg(item);
    return frame(u"outline"_s, u"svg:x=\"1cm\" svg:y=\"4cm\" svg:width=\"26cm\" svg:height=\"10cm\""_s, u"<text:list>"_s + list + u"</text:list>"_s);
}

QString notes(const QString &text)
{
    return u"<presentation:notes><draw:frame presentation:class=\"notes\" svg:x=\"2cm\" svg:y=\"14cm\" svg:width=\"17cm\" svg:height=\"12cm\">"
           u"<draw:text-box><text:p>%1</text:p></draw:text-box></draw:frame></presentation:notes>"_s.arg(text);
}

QString page(const QString &name, const QString &style, const QString &content)
{
    // `style` must be "dp1" for a shown slide or "dpHidden" for a hidden one, the two page styles
    // flatPresentation defines.
    return u"<draw:page draw:name=\"%1\" draw:style-name=\"%2\" draw:master-page-name=\"Default\" "
           u"presentation:presentation-page-layout-name=\"TitleAndContent\">%3</draw:page>"_s.arg(name, style, content);
}

// Declared ahead because the overload without arguments, defined first, ends by calling it.
QString flatPresentation(const QString &pages);

// Five slides, each for another kind of content: bullets with notes, a hidden slide, a table,
// grouped boxes beside a page number, and a picture of text. ensure() compares the result byte for
// byte with the stored deck, so an edit here is enough to have all formats made again.
QString flatPresentation()
{
    // A template: arg returns a new string and leaves this one unchanged, so it can be filled in
    // for several boxes.
    const QString body = u"<text:p><text:span text:style-name=\"Tbody\">%1</text:span></text:p>"_s;
    QString pages;
    pages += page(u"p1"_s, u"dp1"_s, title(u"Quarterly Results"_s) + bullets({u"Revenue grew 12%"_s, u"Costs fell"_s}) + notes(u"Thank the finance team"_s));
    pages += page(u"p2"_s, u"dpHidden"_s, title(u"Backup numbers"_s) + bullets({u"Only if asked"_s}) + notes(u"Skip unless asked"_s));
    pages += page(u"p3"_s, u"dp1"_s,
                  title(u"Regional table"_s)
                      + u"<draw:frame svg:x=\"2cm\" svg:y=\"5cm\" svg:width=\"20cm\" svg:height=\"3cm\"><table:table>"
                        u"<table:table-column table:number-columns-repeated=\"2\"/><table:table-row>"
                        u"<table:table-cell><text:p>North</text:p></table:table-cell><table:table-cell><text:p>South</text:p></table:table-cell>"
                        u"</table:table-row></table:table></draw:frame>"_s);
    pages += page(u"p4"_s, u"dp1"_s,
                  title(u"Grouped shapes"_s) + u"<draw:g>"_s
                      + textBox(u"svg:x=\"2cm\" svg:y=\"5cm\" svg:width=\"8cm\" svg:height=\"2cm\""_s, body.arg(u"Left box"_s))
                      + textBox(u"svg:x=\"12cm\" svg:y=\"5cm\" svg:width=\"8cm\" svg:height=\"2cm\""_s, body.arg(u"Right box"_s)) + u"</draw:g>"_s
                      + textBox(u"svg:x=\"24cm\" svg:y=\"14cm\" svg:width=\"3cm\" svg:height=\"1cm\""_s,
                                u"<text:p>Slide <text:page-number>4</text:page-number></text:p>"_s));
    pages += page(u"p5"_s, u"dp1"_s,
                  title(u"Whiteboard photo"_s)
                      + u"<draw:frame svg:x=\"4cm\" svg:y=\"5cm\" svg:width=\"16cm\" svg:height=\"6cm\"><draw:image><office:binary-data>"_s
                      + QString::fromLatin1(pictureOfText()) + u"</office:binary-data></draw:image></draw:frame>"_s);
    return flatPresentation(pages);
}

QString flatPresentation(const QString &pages)
{
    // The page is 28 cm by 15.75 cm, which is 16:9. The frames above are placed to fit it: the
    // page number box on the fourth slide ends at 24 + 3 = 27 cm across and 14 + 1 = 15 cm down.
    return uR"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles>
  <style:presentation-page-layout style:name="TitleAndContent">
   <presentation:placeholder presentation:object="title" svg:x="1cm" svg:y="0.6cm" svg:width="26cm" svg:height="2.6cm"/>
   <presentation:placeholder presentation:object="outline" svg:x="1cm" svg:y="4cm" svg:width="26cm" svg:height="10cm"/>
  </style:presentation-page-layout>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="28cm" fo:page-height="15.75cm" style:print-orientation="landscape"/></style:page-layout>
  <style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties presentation:visibility="visible"/></style:style>
  <style:style style:name="dpHidden" style:family="drawing-page"><style:drawing-page-properties presentation:visibility="hidden"/></style:style>
  <style:style style:name="Ttitle" style:family="text"><style:text-properties fo:font-size="40pt"/></style:style>
  <style:style style:name="Tbody" style:family="text"><style:text-properties fo:font-size="18pt"/></style:style>
  <style:style style:name="pr-title" style:family="presentation" style:parent-style-name="Default-title"/>
  <style:style style:name="pr-outline" style:family="presentation" style:parent-style-name="Default-outline1"/>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1">
  <draw:frame presentation:class="title" presentation:placeholder="true" svg:x="1cm" svg:y="0.6cm" svg:width="26cm" svg:height="2.6cm"><draw:text-box/></draw:frame>
  <draw:frame presentation:class="outline" presentation:placeholder="true" svg:x="1cm" svg:y="4cm" svg:width="26cm" svg:height="10cm"><draw:text-box/></draw:frame>
 </style:master-page></office:master-styles>
 <office:body><office:presentation>)"_s
        + pages + u"</office:presentation></office:body></office:document>\n"_s;
}

} // namespace

bool convert(const QString &source, const QString &format, const QString &outDir)
{
    return convert(QStringList{source}, format, outDir);
}

// Converts all sources in one run of soffice, which saves starting it for each file. Returns false
// when soffice is not installed, ends with another status than 0 or runs out of time, so a caller
// cannot tell these cases apart.
bool convert(const QStringList &sources, const QString &format, const QString &outDir)
{
    if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
        return false;
    // A profile of its own keeps the run apart from the user's settings and from a LibreOffice
    // that is already open, which would otherwise take over the request. The folder is deleted on
    // return.
    QTemporaryDir profile;
    PosixProcesses processes;
    // The time limit grows with the work, 240 seconds for each source: 20 decks get 4800 seconds.
    const ScriptResult result = processes.run(u"soffice"_s,
                                              QStringList{u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile.path()).toString(),
                                                          u"--headless"_s, u"--norestore"_s, u"--convert-to"_s, format, u"--outdir"_s, outDir}
                                                  + sources,
                                              {}, 240.0 * double(sources.size()));
    return result.status == 0 && !result.timedOut;
}

// The folder of `fodp` must exist, since opening a file for writing does not create it. The same
// `slides` and `seed` give the same text, so tests can rely on it between runs.
bool writeGenerated(const QString &fodp, int slides, int seed)
{
    static const QStringList words{u"revenue"_s, u"pipeline"_s, u"churn"_s,   u"roadmap"_s,  u"hiring"_s,  u"margin"_s,
                                   u"forecast"_s, u"latency"_s, u"customers"_s, u"partners"_s, u"budget"_s,  u"launch"_s,
                                   u"Umsatz"_s,   u"Kunden"_s,  u"marché"_s,    u"équipe"_s,   u"security"_s, u"backlog"_s};
    // A small linear congruential generator: the same seed makes the same deck on every machine.
    quint32 state = quint32(seed) * 2654435761u + 1u;
    auto next = [&state](int n) {
        // Unsigned arithmetic wraps at 32 bits, which serves as the generator's modulus.
        state = state * 1664525u + 1013904223u;
        // The low eight bits are dropped because in such a generator they repeat after short
        // periods. With seed 0 the state starts at 1 and becomes 1015568748; shifted that is
        // 3967065, and modulo the 18 words 9, so the first word is "partners".
        return int((state >> 8) % quint32(n));
    };
    auto phrase = [&](int length) {
        QStringList picked;
        for (int i = 0; i < length; ++i)
            picked << words[next(int(words.size()))];
        return picked.join(u' ');
    };
    const QString picture = QString::fromLatin1(pictureOfText());
    QString pages;
    for (int i = 1; i <= slides; ++i) {
        // The deck and slide numbers make each title unique, even where the random words repeat.
        QString content = title(u"Deck %1 slide %2 %3"_s.arg(seed).arg(i).arg(phrase(2)));
        // Items in braces are evaluated from left to right, so the phrases draw from the generator
        // in a fixed order. As separate function arguments their order would be up to the
        // compiler, and the decks could differ.
        content += bullets({phrase(5), phrase(4), phrase(6)});
        // Every fifth slide carries the picture and every thirteenth is hidden: a deck of 20
        // slides has pictures on 5, 10, 15 and 20 and hides 13.
        if (i % 5 == 0)
            content += u"<draw:frame svg:x=\"4cm\" svg:y=\"9cm\" svg:width=\"12cm\" svg:height=\"4.5cm\"><draw:image><office:binary-data>"_s
                + picture + u"</office:binary-data></draw:image></draw:frame>"_s;
        content += notes(u"Say %1"_s.arg(phrase(6)));
        pages += page(u"p%1"_s.arg(i), i % 13 == 0 ? u"dpHidden"_s : u"dp1"_s, content);
    }
    QFile file(fodp);
    const QByteArray bytes = flatPresentation(pages).toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns empty paths when the lock, the writing or a conversion fails, which callers check with
// ok(). The lock is held until return, so the files are complete when another test program gets
// its turn.
Paths ensure()
{
    const QString folder = QStringLiteral(QUILLO_BINARY_DIR "/folivo-decks");
    QDir().mkpath(folder);
    // The test programs run side by side and share the decks: one makes them while the others
    // wait, rather than read a deck another is removing or still writing. Converting may take
    // longer than any stale time, and a lock whose process is gone is taken over anyway.
    QLockFile lock(folder + u"/.lock"_s);
    lock.setStaleLockTime(0);
    if (!lock.lock())
        return {};
    const QByteArray presentation = flatPresentation().toUtf8();
    Paths paths{folder + u"/deck.fodp"_s, folder + u"/deck.pptx"_s, folder + u"/deck.pdf"_s, folder + u"/deck.odp"_s};
    QFile existing(paths.fodp);
    // Only the source is compared. After a change to the conversions below, the folder has to be
    // emptied by hand for the files to be made again.
    const bool same = existing.open(QIODevice::ReadOnly) && existing.readAll() == presentation;
    existing.close();
    if (same && QFileInfo::exists(paths.pptx) && QFileInfo::exists(paths.pdf) && QFileInfo::exists(paths.odp))
        return paths;
    // The old results go before the new source is written. If a conversion then fails, the source
    // matches next time but a file is missing, so the work is done again; old files left in place
    // would pass for results of the new source.
    QFile::remove(paths.pptx);
    QFile::remove(paths.pdf);
    QFile::remove(paths.odp);
    QFile fodp(paths.fodp);
    if (!fodp.open(QIODevice::WriteOnly) || fodp.write(presentation) != presentation.size())
        return {};
    // Closing writes out what is still buffered, so soffice reads the whole file.
    fodp.close();
    // Hidden slides are left out of a PDF by default. With them the PDF has a page for each slide,
    // so page 3 is slide 3 even though slide 2 is hidden.
    const QString everySlide = uR"(pdf:impress_pdf_Export:{"ExportHiddenSlides":{"type":"boolean","value":"true"}})"_s;
    // The order matters: the ODP is made from the PPTX, which must exist by then.
    if (!convert(paths.fodp, u"pptx"_s, folder) || !convert(paths.fodp, everySlide, folder)
        || !convert(paths.pptx, u"odp"_s, folder))
        return {};
    return paths;
}

// Returns the slide counts, with the count of deck i at index i, or an empty vector on failure.
// The sources stay in `scratch`, which must exist, and `folder` receives the converted decks.
std::vector<int> writeFortyDecks(const QString &folder, const QString &scratch)
{
    QStringList toPptx;
    QStringList toPdf;
    std::vector<int> slides;
    for (int i = 0; i < 40; ++i) {
        // As 7 divides 21, the counts go round 20, 27 and 34: deck 0 has 20 slides, deck 1 has 27,
        // deck 2 has 34 and deck 3 has 20 again.
        slides.push_back(20 + (i * 7) % 21);
        // The number is padded to two digits, as in deck07, so the names sort in the order of the
        // decks. Even decks become PPTX and odd ones PDF, 20 of each.
        const QString fodp = scratch + u"/deck%1.fodp"_s.arg(i, 2, 10, QLatin1Char('0'));
        if (!writeGenerated(fodp, slides.back(), i))
            return {};
        (i % 2 ? toPdf : toPptx) << fodp;
    }
    const QString everySlide = uR"(pdf:impress_pdf_Export:{"ExportHiddenSlides":{"type":"boolean","value":"true"}})"_s;
    if (!convert(toPptx, u"pptx"_s, folder) || !convert(toPdf, everySlide, folder))
        return {};
    return slides;
}

// Three pairs give deck0 to deck2, each as PPTX and PDF with the same content under every number.
bool writeCopies(const QString &folder, int pairs)
{
    const Paths made = ensure();
    if (!made.ok())
        return false;
    QDir().mkpath(folder);
    for (int i = 0; i < pairs; ++i) {
        // QFile::copy does not overwrite, so a file already in the folder under that name stays as
        // it is.
        QFile::copy(made.pptx, folder + u"/deck%1.pptx"_s.arg(i));
        QFile::copy(made.pdf, folder + u"/deck%1.pdf"_s.arg(i));
    }
    return true;
}

} // namespace TestDecks
