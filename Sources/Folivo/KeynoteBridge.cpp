/*
 * Turns a deck into a PDF with one soffice run and reads its notes and skip marks from the same
 * copy. render() makes a work folder per call, copies the deck there, converts it, moves the PDF
 * out and then reads the notes. Once the conversion is counted, each way out goes through one
 * closing step that deletes the folder and lowers the count, which is what running() reports by
 * default. open() only hands the file to the desktop, and insert() and frontDeckName() give fixed
 * answers.
 */
#include "KeynoteBridge.h"

#include "KeyReader.h"
#include "PPTXReader.h"
#include "ZipReader.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

QString program()
{
    return u"soffice"_s;
}

// Copies a file, or a package folder with everything in it; links are not followed.
bool copyItem(const QString &from, const QString &to)
{
    // The link test comes first because isFile() and isDir() look through a link to its target. A
    // deck that is itself a link therefore ends in render() as "Couldn't read the file", while a
    // link inside a package is just left out.
    const QFileInfo info(from);
    if (info.isSymLink())
        return false;
    if (info.isFile())
        return QFile::copy(from, to);
    if (!info.isDir() || !QDir().mkpath(to))
        return false;
    const QDir source(from);
    // Hidden and system entries are listed too, so that the package copy is complete; "." and ".."
    // must stay out or the recursion would not end.
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink())
            continue;
        if (!copyItem(entry.filePath(), to + u'/' + entry.fileName()))
            return false;
    }
    return true;
}

} // namespace

QString KeynoteBridge::appId()
{
    return u"libreoffice-impress"_s;
}

QString KeynoteBridge::appName()
{
    return u"LibreOffice"_s;
}

KeynoteBridge::KeynoteBridge(Processes &processes, QString workDirectory)
    : installed([] { return !QStandardPaths::findExecutable(program()).isEmpty(); })
    , running([this] { return m_conversions.load() > 0; })
    , launchHidden([] { return true; })
    , forceQuit([] {})
    , quit([] {})
    , openFile([](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
    , m_processes(processes)
    , m_workDirectory(std::move(workDirectory))
{
}

// The folder is reported even when copying fails, so that the caller can delete a partial copy.
// The deck keeps its file name, because its suffix selects the notes reader and its base name
// becomes the PDF's name.
QString KeynoteBridge::freshCopy(const QString &deck, QString *folder)
{
    *folder = m_workDirectory + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!QDir().mkpath(*folder))
        return {};
    const QString copy = *folder + u'/' + QFileInfo(deck).fileName();
    return copyItem(deck, copy) ? copy : QString();
}

// Notes and skip marks are matched by position, so both lists must have one entry per slide.
std::optional<KeynoteBridge::Rendered> KeynoteBridge::readNotes(const QString &copy) const
{
    Rendered rendered;
    if (deckKindForPath(copy) == DeckKind::powerpoint) {
        const ZipReader::Opened zip = ZipReader::open(copy);
        if (!zip.reader)
            return std::nullopt;
        const std::optional<PPTXReader::Result> deck = PPTXReader::read(*zip.reader);
        if (!deck)
            return std::nullopt;
        for (const SlideRecord &slide : deck->slides) {
            rendered.notes.append(slide.notes);
            rendered.skipped.push_back(slide.skipped);
        }
        return rendered;
    }
    // Anything that is not a PowerPoint deck is read as a ".key" deck. That reader's result is
    // used for notes alone, so every slide is marked as not skipped.
    const std::optional<KeyReader::Deck> deck = KeyReader::read(copy);
    if (!deck)
        return std::nullopt;
    rendered.notes = deck->notes;
    rendered.skipped.assign(size_t(deck->notes.size()), false);
    return rendered;
}

std::variant<KeynoteBridge::Rendered, KeynoteBridge::Failure> KeynoteBridge::render(const QString &deck, const QString &pdf,
                                                                                    double timeout)
{
    if (!installed())
        return Failure{Failure::Kind::notInstalled, {}};
    // Ownership is claimed only when nothing is running, and this test must come before the count
    // goes up, or render() would find itself running.
    if (!running()) {
        if (!launchHidden())
            return Failure::failed(appName() + u" didn't start"_s);
        ownsKeynote = true;
    }
    ++m_conversions;
    QString folder;
    const QString copy = freshCopy(deck, &folder);
    // The result is held by value, so it outlives the folder, which also contains the private
    // profile and the output.
    auto finish = [&](std::variant<Rendered, Failure> result) {
        QDir(folder).removeRecursively();
        --m_conversions;
        return result;
    };
    if (copy.isEmpty())
        return finish(Failure::failed(u"Couldn't read the file"_s));
    // QFile's rename and copy refuse to replace an existing file, so an earlier PDF has to go
    // first.
    QFile::remove(pdf);

    // Every slide, hidden ones too, so that page n is slide n.
    const QString filter = uR"(pdf:impress_pdf_Export:{"ExportHiddenSlides":{"type":"boolean","value":"true"}})"_s;
    const QString out = folder + u"/out"_s;
    // The profile inside the work folder keeps this run from being handed to a LibreOffice that is
    // already open.
    const ScriptResult result = m_processes.run(program(),
                                                 {u"-env:UserInstallation="_s + QUrl::fromLocalFile(folder + u"/profile"_s).toString(),
                                                  u"--headless"_s, u"--norestore"_s, u"--nolockcheck"_s, u"--convert-to"_s,
                                                  filter, u"--outdir"_s, out, copy},
                                                 {}, timeout);
    if (const std::optional<Failure> failure = classify(result)) {
        // Ownership is dropped after a forced quit, so the next render() goes through
        // launchHidden() and claims it anew.
        if (failure->kind == Failure::Kind::timedOut && ownsKeynote) {
            forceQuit();
            ownsKeynote = false;
        }
        return finish(*failure);
    }
    // Only the last suffix is replaced: "Q3.final.pptx" is looked for as "Q3.final.pdf".
    const QString converted = out + u'/' + QFileInfo(copy).completeBaseName() + u".pdf"_s;
    // A zero exit status is not enough; the PDF must really be there.
    if (!QFileInfo(converted).isFile() || !(QFile::rename(converted, pdf) || QFile::copy(converted, pdf)))
        return finish(Failure::failed(appName() + u" made no PDF"_s));
    // Unreadable notes do not fail the conversion: the PDF stays and the result has no notes or
    // skip marks.
    const std::optional<Rendered> notes = readNotes(copy);
    return finish(notes.value_or(Rendered{}));
}

std::optional<KeynoteBridge::Failure> KeynoteBridge::open(const QString &deck, int slide)
{
    Q_UNUSED(slide); // the desktop's app opens a deck at its first slide
    if (!installed())
        return Failure{Failure::Kind::notInstalled, {}};
    if (!openFile(deck))
        return Failure::failed(appName() + u" returned an error"_s);
    // The deck is now in front of the user, so the app no longer counts as ours.
    ownsKeynote = false;
    return std::nullopt;
}

std::variant<QString, KeynoteBridge::Failure> KeynoteBridge::insert(const QString &deck, int slide)
{
    Q_UNUSED(deck);
    Q_UNUSED(slide);
    if (!installed())
        return Failure{Failure::Kind::notInstalled, {}};
    return Failure::failed(u"NO_DECK"_s);
}

std::optional<QString> KeynoteBridge::frontDeckName()
{
    return std::nullopt;
}

void KeynoteBridge::finishedBatch()
{
    // Nothing of ours runs between conversions, so there is nothing to quit.
    ownsKeynote = false;
}

// The flags before the field separator set the slide count, and the notes are fitted to it. Flags
// "010" with notes "a" and "b" give three slides, the second one skipped and the third with an
// empty note; notes beyond the flags are dropped.
KeynoteBridge::Rendered KeynoteBridge::parseRenderOutput(const QString &output)
{
    Rendered rendered;
    const QStringList parts = output.split(fieldSeparator);
    for (QChar flag : parts.value(0))
        rendered.skipped.push_back(flag == u'1');
    const QStringList notes = parts.size() > 1 ? parts[1].split(recordSeparator) : QStringList();
    for (size_t i = 0; i < rendered.skipped.size(); ++i)
        rendered.notes.append(notes.value(qsizetype(i)));
    return rendered;
}

// The first match wins, so the order matters: a run that timed out but also reports -1743 counts
// as not authorized. Any nonzero status or timeout yields a failure, even without error text.
std::optional<KeynoteBridge::Failure> KeynoteBridge::classify(const ScriptResult &result)
{
    if (result.status == 0 && !result.timedOut)
        return std::nullopt;
    if (result.error.contains(u"-1743"_s) || result.error.contains(u"Not authorized"_s))
        return Failure{Failure::Kind::notAuthorized, {}};
    if (result.timedOut || result.error.contains(u"-1712"_s))
        return Failure{Failure::Kind::timedOut, {}};
    // Shortened to the bare code, whatever text surrounds it, so that it equals the failure
    // insert() gives.
    if (result.error.contains(u"NO_DECK"_s))
        return Failure::failed(u"NO_DECK"_s);
    if (!result.error.isEmpty())
        return Failure::failed(result.error);
    return Failure::failed(appName() + u" returned an error"_s);
}
