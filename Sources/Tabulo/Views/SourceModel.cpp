/*
 * Describes the cleaner's source folder in words and changes it, either to one of the user's
 * standard folders or to one picked in a dialog. Both ways end in the cleaner's setSource(), and
 * the texts are derived from the cleaner on each read, so no copy of the path is kept here.
 * Without a cleaner the actions do nothing.
 */
#include "SourceModel.h"

#include "Paths.h"

#include <QDir>
#include <QFileInfo>

SourceModel::SourceModel(QObject *parent) : CleanerViewModel(parent) {}

QString SourceModel::folder() const
{
    return m_cleaner ? QDir(m_cleaner->source()).dirName() : QString();
}

QString SourceModel::path() const
{
    if (!m_cleaner)
        return {};
    return SortRule::tildePath(m_cleaner->source(), m_cleaner->paths().userFolder(Paths::UserFolder::Home));
}

SourceModel::Kind SourceModel::kind() const
{
    if (!m_cleaner)
        return Kind::Other;
    // The switch has no default, so a compiler can warn when a new source kind is not handled.
    switch (m_cleaner->sourceKind()) {
    case DesktopCleaner::SourceKind::Desktop:
        return Kind::Desktop;
    case DesktopCleaner::SourceKind::Downloads:
        return Kind::Downloads;
    case DesktopCleaner::SourceKind::Documents:
        return Kind::Documents;
    case DesktopCleaner::SourceKind::Other:
        break;
    }
    return Kind::Other;
}

QString SourceModel::otherTitle() const
{
    if (kind() != Kind::Other)
        return QStringLiteral("Other folder\u2026");
    // With /data/Scans as the source this reads "Other: Scans…", so the entry names the folder in
    // use.
    return QStringLiteral("Other: ") + folder() + QStringLiteral("\u2026");
}

QString SourceModel::staysText() const
{
    return QStringLiteral("Files that match no rule stay in ") + folder() + QLatin1Char('.');
}

bool SourceModel::noAccess() const
{
    return m_cleaner && m_cleaner->status().kind == DesktopCleaner::Status::Kind::NoAccess;
}

QString SourceModel::noAccessTitle() const
{
    return SourceProblem::title(folder());
}

SourceModel::Problem SourceModel::problemWith(const QString &folder)
{
    return SourceProblem::of(folder);
}

QString SourceModel::problemText(Problem problem, const QString &path)
{
    return SourceProblem::reason(problem, path)
        + QStringLiteral(" Check the folder and its permissions in your file manager, or pick a different folder above.");
}

QString SourceModel::noAccessText() const
{
    // The cause is looked up on disk at each read, while noAccess() reports the cleaner's last
    // status; the two can differ if the folder has changed since.
    return m_cleaner ? problemText(problemWith(m_cleaner->source()), path()) : QString();
}

void SourceModel::chooseHomeFolder(Kind kind)
{
    if (!m_cleaner)
        return;
    const Paths &paths = m_cleaner->paths();
    switch (kind) {
    case Kind::Desktop:
        m_cleaner->setSource(paths.userFolder(Paths::UserFolder::Desktop));
        break;
    case Kind::Downloads:
        m_cleaner->setSource(paths.userFolder(Paths::UserFolder::Downloads));
        break;
    case Kind::Documents:
        m_cleaner->setSource(paths.userFolder(Paths::UserFolder::Documents));
        break;
    case Kind::Other:
        // Other names no fixed folder, so it asks the user instead.
        chooseFolder();
        break;
    }
}

void SourceModel::chooseFolder()
{
    if (!m_cleaner)
        return;
    const auto chosen = m_actions.chooseFolder({QStringLiteral("Choose the folder Tabulo should tidy."),
                                                QStringLiteral("Clean This Folder"), m_cleaner->source(), false});
    if (chosen && !chosen->isEmpty())
        m_cleaner->setSource(*chosen);
}

void SourceModel::showInFileManager()
{
    if (!m_cleaner)
        return;
    QString folder = m_cleaner->source();
    // False for a dangling link as well, which then takes the climb below.
    if (QFileInfo::exists(folder)) {
        m_actions.reveal(folder);
        return;
    }
    // Climbs to the nearest directory. For /data/a/b with only /data present it tries /data/a,
    // then stops at /data. absolutePath() makes a relative path absolute, so the climb reaches the
    // root at the latest, where the second test ends it.
    while (!QFileInfo(folder).isDir() && folder != QLatin1String("/"))
        folder = QFileInfo(folder).absolutePath();
    m_actions.open(folder);
}

void SourceModel::tryAgain()
{
    if (m_cleaner)
        m_cleaner->rescan();
}
