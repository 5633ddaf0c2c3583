/*
 * Gets presenter notes out of a Keynote deck by having libetonyek play the whole document into a
 * collector. The collector opens an empty string at each slide start and appends to the last one
 * while the parser is between startNotes and endNotes. read() chooses the stream, checks the
 * document type, runs the parse and trims the collected strings.
 */
#include "KeyReader.h"

#include <QFile>
#include <QFileInfo>

#include <libetonyek/libetonyek.h>
#include <librevenge-generators/librevenge-generators.h>
#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>

#include <memory>

namespace KeyReader {

namespace {

// Takes the text said inside each slide's notes; the rest is left to the plain-text generator
// it derives from, which answers every other call.
class NotesCollector final : public librevenge::RVNGTextPresentationGenerator
{
public:
    explicit NotesCollector(librevenge::RVNGStringVector &pages) : RVNGTextPresentationGenerator(pages) {}

    QStringList notes;

    void startSlide(const librevenge::RVNGPropertyList &propList) override
    {
        RVNGTextPresentationGenerator::startSlide(propList);
        // Added even for a slide without notes, so that entry n always belongs to the slide at
        // position n.
        notes.append(QString());
    }
    void startNotes(const librevenge::RVNGPropertyList &) override { m_inNotes = true; }
    void endNotes() override { m_inNotes = false; }
    void insertText(const librevenge::RVNGString &text) override
    {
        // Text inside notes is kept from the base generator; all other text goes on to it.
        if (m_inNotes && !notes.isEmpty())
            notes.last() += QString::fromUtf8(text.cstr(), text.size());
        else
            RVNGTextPresentationGenerator::insertText(text);
    }
    // The parser reports spaces, tabs and line breaks apart from the text, so without these three
    // the words of a note would run together.
    void insertSpace() override { noteText(QStringLiteral(" ")); }
    void insertTab() override { noteText(QStringLiteral("\t")); }
    void insertLineBreak() override { noteText(QStringLiteral("\n")); }
    void closeParagraph() override
    {
        // Two paragraphs "a" and "b" become "a\nb\n"; read() trims the last break away.
        noteText(QStringLiteral("\n"));
        if (!m_inNotes)
            RVNGTextPresentationGenerator::closeParagraph();
    }

private:
    void noteText(const QString &text)
    {
        if (m_inNotes && !notes.isEmpty())
            notes.last() += text;
    }
    bool m_inNotes = false;
};

} // namespace

std::optional<Deck> read(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    std::unique_ptr<librevenge::RVNGInputStream> input;
    if (QFileInfo(path).isDir())
        input = std::make_unique<librevenge::RVNGDirectoryStream>(name.constData());
    else
        input = std::make_unique<librevenge::RVNGFileStream>(name.constData());
    try {
        libetonyek::EtonyekDocument::Type type = libetonyek::EtonyekDocument::TYPE_UNKNOWN;
        // Being supported is not enough, since the library also reads other iWork documents; the
        // type must be Keynote too.
        if (libetonyek::EtonyekDocument::isSupported(input.get(), &type) == libetonyek::EtonyekDocument::CONFIDENCE_NONE
            || type != libetonyek::EtonyekDocument::TYPE_KEYNOTE)
            return std::nullopt;
        librevenge::RVNGStringVector pages;
        NotesCollector collector(pages);
        if (!libetonyek::EtonyekDocument::parse(input.get(), &collector))
            return std::nullopt;
        Deck deck;
        for (const QString &note : collector.notes)
            deck.notes.append(note.trimmed());
        return deck;
    } catch (...) {
        // An exception from the library ends here as an unreadable deck, so callers need to handle
        // only the empty result.
        return std::nullopt;
    }
}

} // namespace KeyReader
