/*
 * Runs LibreOffice conversions and completes their results for its own decks. `OfficeBridge`
 * leaves the conversion to its base class, whose process calls go through `OfficeProcesses`; that
 * swaps the "soffice" command for the office program under setpriv and passes other commands on.
 * After a conversion, the notes and skip marks of an impress deck are replaced by those read from
 * the deck itself. `killLeftovers` stands apart and finds running offices by their command lines.
 */
#include "OfficeBridge.h"

#include "ODPReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <csignal>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString officeScript = u"soffice"_s;
// The office asks to be started again once it has made a new profile.
constexpr int restartRequested = 81;

} // namespace

OfficeProcesses::OfficeProcesses(Processes &inner) : m_inner(inner)
{
    const QString script = QStandardPaths::findExecutable(officeScript);
    // The command found may be a symbolic link, so it is resolved first and the program is looked
    // for beside the real script: /usr/bin/soffice pointing to /opt/office/program/soffice leads
    // to /opt/office/program/soffice.bin.
    const QString office = script.isEmpty() ? QString() : QFileInfo(QFileInfo(script).canonicalFilePath()).dir().filePath(u"soffice.bin"_s);
    m_setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
    // `m_office` is set only when setpriv was found too, so `run` needs to test just this one
    // field.
    if (!office.isEmpty() && QFileInfo(office).isExecutable() && !m_setpriv.isEmpty())
        m_office = office;
}

ScriptResult OfficeProcesses::run(const QString &program, const QStringList &args, const QByteArray &input, double timeout)
{
    if (program != officeScript || m_office.isEmpty())
        return m_inner.run(program, args, input, timeout);
    // The "--" ends setpriv's own options; what follows is the office and its arguments.
    const QStringList wrapped = QStringList{u"--pdeathsig"_s, u"KILL"_s, u"--"_s, m_office} + args;
    QElapsedTimer clock;
    clock.start();
    ScriptResult result = m_inner.run(m_setpriv, wrapped, input, timeout);
    // One restart at most, within the caller's time: of 60 seconds with 8 used, the second run
    // gets 52. A second status 81 is returned as it is.
    if (result.status == restartRequested && !result.timedOut)
        result = m_inner.run(m_setpriv, wrapped, input, std::max(0.0, timeout - double(clock.elapsed()) / 1000.0));
    return result;
}

bool OfficeProcesses::startDetached(const QString &program, const QStringList &args)
{
    return m_inner.startDetached(program, args);
}

std::unique_ptr<ProcessInput> OfficeProcesses::startWithInput(const QString &program, const QStringList &args)
{
    return m_inner.startWithInput(program, args);
}

int OfficeProcesses::killLeftovers(const QString &workFolder)
{
    // The closing slash keeps the match inside the folder: a profile under "Work2" does not match
    // "Work".
    const QByteArray profiles = (u"-env:UserInstallation="_s + QUrl::fromLocalFile(workFolder).toString() + u'/').toUtf8();
    int found = 0;
    const pid_t self = ::getpid();
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        // Folders in /proc whose names are not numbers belong to no process.
        if (!number || pid == self)
            continue;
        QFile cmdline(u"/proc/"_s + entry + u"/cmdline"_s);
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // The kernel separates the arguments in cmdline with NUL bytes.
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (std::any_of(args.cbegin(), args.cend(), [&](const QByteArray &arg) { return arg.startsWith(profiles); })) {
            ::kill(pid, SIGKILL);
            ++found;
        }
    }
    return found;
}

// The base is initialised before the members, so it takes its reference while `processes` still
// owns the object; moving the pointer afterwards leaves the object where it is. `workDirectory` is
// copied to the base because the profile path needs it again.
OfficeBridge::OfficeBridge(std::unique_ptr<OfficeProcesses> processes, QString workDirectory)
    : KeynoteBridge(*processes, workDirectory)
    , m_processes(std::move(processes))
    , m_profile(workDirectory + u"/profile"_s)
{
}

// The platform's processes are held by reference and must outlive the bridge.
std::shared_ptr<OfficeBridge> OfficeBridge::make(Processes &platformProcesses, QString workDirectory)
{
    return std::make_shared<OfficeBridge>(std::make_unique<OfficeProcesses>(platformProcesses), std::move(workDirectory));
}

std::variant<KeynoteBridge::Rendered, KeynoteBridge::Failure> OfficeBridge::render(const QString &deck, const QString &pdf,
                                                                                   double timeout)
{
    return renderMany({Job{deck, pdf, timeout}}).front();
}

std::vector<std::variant<KeynoteBridge::Rendered, KeynoteBridge::Failure>> OfficeBridge::renderMany(const std::vector<Job> &jobs)
{
    std::vector<std::variant<Rendered, Failure>> outcomes;
    {
        // The lock covers the conversion alone; the decks are read below without holding up the
        // next caller.
        const std::lock_guard turn(m_turn);
        outcomes = convertMany(jobs, m_profile);
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        auto *rendered = std::get_if<Rendered>(&outcomes[i]);
        if (!rendered || deckKindForPath(jobs[i].deck) != DeckKind::impress)
            continue;
        // Read after the conversion, from the file as it is now: a deck saved meanwhile is read
        // again at the next pass, which sees the newer date.
        if (const std::optional<ODPReader::Result> read = ODPReader::read(jobs[i].deck)) {
            // Replaced only when the deck could be read; otherwise whatever the conversion
            // reported stays. Entry 0 belongs to slide 1 in both lists.
            rendered->notes.clear();
            rendered->skipped.clear();
            for (const SlideRecord &slide : read->slides) {
                rendered->notes.append(slide.notes);
                rendered->skipped.push_back(slide.skipped);
            }
        }
    }
    return outcomes;
}
