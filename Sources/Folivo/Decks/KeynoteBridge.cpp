/*
 * Converts decks to PDF by running soffice on copies in a scratch folder, then reads notes and
 * skip marks from those copies. render() handles one deck with a throwaway profile; convertMany()
 * gives several decks to one run and repeats with those that had no turn. Both raise m_conversions
 * for as long as they work, and the default running() reads that count, so ownsKeynote has to be
 * set before it is raised. classify() turns a program result into the failure both act on.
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
    const QFileInfo info(from);
    // A link given as the deck itself fails the copy, whereas a link found inside a package folder
    // is only skipped.
    if (info.isSymLink())
        return false;
    if (info.isFile())
        return QFile::copy(from, to);
    if (!info.isDir() || !QDir().mkpath(to))
        return false;
    const QDir source(from);
    // Hidden and System bring in entries a plain listing leaves out. One that is neither file nor
    // folder, such as a pipe, makes the copy fail as a whole.
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink())
            continue;
        if (!copyItem(entry.filePath(), to + u'/' + entry.fileName()))
            return false;
    }
    return true;
}

// Every slide, hidden ones too, so that page n is slide n.
QString pdfFilter()
{
    // The part after the second colon is JSON that LibreOffice hands to its Impress PDF export
    // filter.
    return uR"(pdf:impress_pdf_Export:{"ExportHiddenSlides":{"type":"boolean","value":"true"}})"_s;
}

// A PDF written to its end: a run ended in the middle of one leaves it without its trailer.
bool completePdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 5)
        return false;
    // The marker may be followed by a few more bytes, so it is looked for in the last 1024: a file
    // of 3000 bytes is read from 1976, a shorter one than 1024 from its start.
    file.seek(std::max<qint64>(0, file.size() - 1024));
    return file.readAll().contains("%%EOF");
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

// installed searches the PATH at each call, so a program added later is noticed. The processes
// object is held by reference and must outlive the bridge.
KeynoteBridge::KeynoteBridge(Processes &processes, QString workDirectory)
    : installed([] { return !QStandardPaths::findExecutable(program()).isEmpty(); })
    , running([this] { return m_conversions.load() > 0; })
    , openFile([](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
    , m_processes(processes)
    , m_workDirectory(std::move(workDirectory))
{
}

QString KeynoteBridge::freshCopy(const QString &deck, QString *folder)
{
    *folder = m_workDirectory + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The folder name is handed out before anything can fail, so the caller can remove a half-made
    // copy even when it gets an empty path back.
    if (!QDir().mkpath(*folder))
        return {};
    // The deck keeps its file name, because readNotes() chooses its reader by the extension and
    // render() derives the PDF's name from it.
    const QString copy = *folder + u'/' + QFileInfo(deck).fileName();
    return copyItem(deck, copy) ? copy : QString();
}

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
    const std::optional<KeyReader::Deck> deck = KeyReader::read(copy);
    if (!deck)
        return std::nullopt;
    rendered.notes = deck->notes;
    // KeyReader reports no skip marks, so each slide gets false, which keeps both lists the same
    // length.
    rendered.skipped.assign(size_t(deck->notes.size()), false);
    return rendered;
}

std::variant<KeynoteBridge::Rendered, KeynoteBridge::Failure> KeynoteBridge::render(const QString &deck, const QString &pdf,
                                                                                    double timeout)
{
    if (!installed())
        return Failure{Failure::Kind::notInstalled, {}};
    // Must come before the count is raised: with the default running(), the bridge would otherwise
    // see its own conversion and never claim ownership.
    if (!running())
        ownsKeynote = true;
    ++m_conversions;
    QString folder;
    const QString copy = freshCopy(deck, &folder);
    // Each return after the count was raised goes through here; one that did not would leave
    // running() true for good and the scratch folder on disk.
    auto finish = [&](std::variant<Rendered, Failure> result) {
        QDir(folder).removeRecursively();
        --m_conversions;
        return result;
    };
    if (copy.isEmpty())
        return finish(Failure::failed(u"Couldn't read the file"_s));
    // An earlier PDF goes first, so a failed conversion cannot leave it to pass for the new one,
    // and because QFile neither renames nor copies onto an existing file.
    QFile::remove(pdf);

    const QString filter = pdfFilter();
    const QString out = folder + u"/out"_s;
    // A profile of its own makes this a separate LibreOffice instance; with the user's profile,
    // the command could be handed to the one already open.
    const ScriptResult result = m_processes.run(program(),
                                                 {u"-env:UserInstallation="_s + QUrl::fromLocalFile(folder + u"/profile"_s).toString(),
                                                  u"--headless"_s, u"--norestore"_s, u"--nolockcheck"_s, u"--convert-to"_s,
                                                  filter, u"--outdir"_s, out, copy},
                                                 {}, timeout);
    if (const std::optional<Failure> failure = classify(result)) {
        // The runner ended the conversion's whole process group: nothing of ours runs on.
        if (failure->kind == Failure::Kind::timedOut)
            ownsKeynote = false;
        return finish(*failure);
    }
    // completeBaseName() drops only the last extension, as the converter does: "q1.final.pptx"
    // becomes "q1.final.pdf".
    const QString converted = out + u'/' + QFileInfo(copy).completeBaseName() + u".pdf"_s;
    if (!QFileInfo(converted).isFile() || !(QFile::rename(converted, pdf) || QFile::copy(converted, pdf)))
        return finish(Failure::failed(appName() + u" made no PDF"_s));
    const std::optional<Rendered> notes = readNotes(copy);
    // Unreadable notes do not spoil the pictures: the render still succeeds, with both lists
    // empty.
    return finish(notes.value_or(Rendered{}));
}

std::vector<std::variant<KeynoteBridge::Rendered, KeynoteBridge::Failure>> KeynoteBridge::renderMany(const std::vector<Job> &jobs)
{
    std::vector<std::variant<Rendered, Failure>> outcomes;
    outcomes.reserve(jobs.size());
    for (const Job &job : jobs)
        outcomes.push_back(render(job.deck, job.pdf, job.timeout));
    return outcomes;
}

std::vector<std::variant<KeynoteBridge::Rendered, KeynoteBridge::Failure>> KeynoteBridge::convertMany(const std::vector<Job> &jobs,
                                                                                                       const QString &profile)
{
    // Filled in advance with the answer for a missing program, so the early return is already
    // right. Past that return, each entry is overwritten before the function ends.
    std::vector<std::variant<Rendered, Failure>> outcomes(jobs.size(), Failure{Failure::Kind::notInstalled, {}});
    if (jobs.empty() || !installed())
        return outcomes;
    if (!running())
        ownsKeynote = true;
    ++m_conversions;
    const QString folder = m_workDirectory + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString out = folder + u"/out"_s;
    QDir().mkpath(out);
    // Each deck under its number, so that two decks of one name in different folders, or of one
    // base name and different kinds, get PDFs of their own. An empty name is a deck done.
    std::vector<QString> copies(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        QFile::remove(jobs[i].pdf);
        // The extension is kept since readNotes() goes by it: jobs "a/talk.pptx" and "b/talk.key"
        // become "0.pptx" and "1.key", and their PDFs "0.pdf" and "1.pdf".
        const QString copy = folder + u'/' + QString::number(i) + u'.' + QFileInfo(jobs[i].deck).suffix();
        if (copyItem(jobs[i].deck, copy))
            copies[i] = copy;
        else
            outcomes[i] = Failure::failed(u"Couldn't read the file"_s);
    }
    const QStringList options{u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile).toString(), u"--headless"_s, u"--norestore"_s,
                              u"--nolockcheck"_s, u"--convert-to"_s, pdfFilter(), u"--outdir"_s, out};
    bool timedOut = false;
    // Each turn settles at least its first deck, by a PDF, a timeout or a failure. The list
    // therefore shrinks every time and there are at most as many runs as jobs.
    for (;;) {
        QStringList files;
        double timeout = 0;
        std::vector<size_t> turn;
        for (size_t i = 0; i < jobs.size(); ++i) {
            if (copies[i].isEmpty())
                continue;
            files << copies[i];
            // The limit covers the run as a whole: decks allowed 60, 60 and 30 share 150, and one
            // that hangs may use up what the others left.
            timeout += jobs[i].timeout;
            turn.push_back(i);
        }
        if (turn.empty())
            break;
        const ScriptResult result = m_processes.run(program(), options + files, {}, timeout);
        const std::optional<Failure> failure = classify(result);
        bool stopped = false;
        for (const size_t i : turn) {
            const QString converted = out + u'/' + QString::number(i) + u".pdf"_s;
            // Tested before the failure, so decks finished before a run broke off keep their PDFs.
            // If jobs 0, 1 and 2 time out with only "0.pdf" complete, 0 succeeds, 1 is timed out,
            // and 2 keeps its copy and runs alone next turn.
            if (completePdf(converted) && (QFile::rename(converted, jobs[i].pdf) || QFile::copy(converted, jobs[i].pdf))) {
                outcomes[i] = readNotes(copies[i]).value_or(Rendered{});
            } else if (failure && failure->kind == Failure::Kind::timedOut) {
                // LibreOffice converts in the order given: the first deck without its PDF is
                // the one it hung on, and the ones after it have not had their turn.
                if (stopped)
                    continue;
                stopped = true;
                timedOut = true;
                outcomes[i] = *failure;
            } else {
                // After any other failure, every deck without a PDF takes the run's error and is
                // not tried again. A run that reported success but left no PDF gets the message
                // here instead.
                outcomes[i] = failure.value_or(Failure::failed(appName() + u" made no PDF"_s));
            }
            copies[i].clear();
        }
    }
    // The runner ended a timed-out run's whole process group: nothing of ours runs on.
    if (timedOut)
        ownsKeynote = false;
    QDir(folder).removeRecursively();
    --m_conversions;
    return outcomes;
}

std::optional<KeynoteBridge::Failure> KeynoteBridge::open(const QString &deck, int slide)
{
    Q_UNUSED(slide);
    if (!openFile(deck))
        return Failure::failed(appName() + u" returned an error"_s);
    ownsKeynote = false;
    return std::nullopt;
}

std::variant<QString, KeynoteBridge::Failure> KeynoteBridge::insert(const QString &deck, int slide)
{
    Q_UNUSED(deck);
    Q_UNUSED(slide);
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

std::optional<KeynoteBridge::Failure> KeynoteBridge::classify(const ScriptResult &result)
{
    if (result.status == 0 && !result.timedOut)
        return std::nullopt;
    // Tested before the error text, so a run that timed out after printing something still counts
    // as timed out. convertMany() relies on this to give the remaining decks their turn.
    if (result.timedOut)
        return Failure{Failure::Kind::timedOut, {}};
    if (!result.error.isEmpty())
        return Failure::failed(result.error);
    return Failure::failed(appName() + u" returned an error"_s);
}
