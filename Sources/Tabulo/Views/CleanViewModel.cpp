/*
 * Turns the cleaner's last scan into the numbers and sentences the clean view shows. Most getters
 * read the scan and pass a count or list to a static function that does the wording, so the
 * wording can be checked without a cleaner. The cleaner is held by a QPointer that becomes null
 * when it is destroyed, so the readers test it and fall back to zero or empty values. The two
 * actions only forward to the cleaner, and the view refreshes through the changed signal relayed
 * by the base class.
 */
#include "CleanViewModel.h"

#include "CountText.h"
#include "FileMover.h"
#include "RuleStore.h"

#include <QDir>
#include <QFile>

namespace {
QString nameOf(const QByteArray &path)
{
    return QFile::decodeName(FileMover::fileName(path));
}
}

CleanViewModel::CleanViewModel(QObject *parent) : CleanerViewModel(parent) {}

QString CleanViewModel::folder() const
{
    // The last part of the source path, so "/home/me/Desktop" gives "Desktop".
    return m_cleaner ? QDir(m_cleaner->source()).dirName() : QString();
}

int CleanViewModel::total() const
{
    return m_cleaner ? m_cleaner->scan().total() : 0;
}

QString CleanViewModel::title(int total)
{
    return total == 1 ? QStringLiteral("1 file to put away") : QString::number(total) + QStringLiteral(" files to put away");
}

QString CleanViewModel::title() const
{
    return title(total());
}

QString CleanViewModel::preview(const QStringList &firstNames, qsizetype count)
{
    QString text = firstNames.mid(0, 2).join(QStringLiteral(", "));
    // The count is that of the whole group, not of the names passed in: five files give "a.png,
    // b.png +3", while two give just the names.
    if (count >= 3)
        text += QStringLiteral(" +") + QString::number(count - 2);
    return text;
}

QString CleanViewModel::preview(const QList<QByteArray> &paths)
{
    // Only the two names shown are decoded; a group may hold thousands.
    QStringList names;
    for (const QByteArray &path : paths.mid(0, 2))
        names << nameOf(path);
    // The full size goes along with the shortened name list, so the "+n" part still counts the
    // files that weren't decoded.
    return preview(names, paths.size());
}

QVariantList CleanViewModel::rows() const
{
    QVariantList rows;
    if (!m_cleaner)
        return rows;
    for (const DesktopCleaner::Group &group : m_cleaner->scan().groups) {
        // A rule that matched nothing gets no row, so there can be fewer rows than groups.
        if (group.files.isEmpty())
            continue;
        rows << QVariantMap{{QStringLiteral("id"), group.rule.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("symbol"), group.rule.symbol},
                            {QStringLiteral("name"), group.rule.name},
                            {QStringLiteral("count"), int(group.files.size())},
                            {QStringLiteral("preview"), preview(group.files)},
                            {QStringLiteral("help"), QStringLiteral("Moves to ")
                                                         + m_cleaner->rules().displayDestination(group.rule)}};
    }
    return rows;
}

int CleanViewModel::installedCount() const
{
    return m_cleaner ? int(m_cleaner->scan().installed.size()) : 0;
}

QString CleanViewModel::installedPreview() const
{
    if (!m_cleaner)
        return {};
    const auto &installed = m_cleaner->scan().installed;
    QStringList names;
    for (const auto &item : installed.mid(0, 2))
        names << nameOf(item.path);
    // Uses the same shortening as the rows: four installers show two names and " +2".
    return QStringLiteral("To the Trash: ") + preview(names, installed.size());
}

QString CleanViewModel::installedHelp(const QList<DesktopCleaner::InstalledInstaller> &items)
{
    QStringList parts;
    // Unlike the preview, the help text names every installer, each with the app it belongs to, as
    // in "tool.deb (Tool)".
    for (const auto &item : items)
        parts << nameOf(item.path) + QStringLiteral(" (") + item.appName + QLatin1Char(')');
    return QStringLiteral("Moves to the Trash. ") + parts.join(QStringLiteral(", "));
}

QString CleanViewModel::installedHelp() const
{
    return m_cleaner ? installedHelp(m_cleaner->scan().installed) : QString();
}

QString CleanViewModel::otherLine(int other)
{
    // Zero yields an empty string rather than a sentence about no files.
    if (other < 1)
        return {};
    return other == 1 ? QStringLiteral("1 other file stays where it is.")
                      : QString::number(other) + QStringLiteral(" other files stay where they are.");
}

QString CleanViewModel::otherText() const
{
    return m_cleaner ? otherLine(m_cleaner->scan().other) : QString();
}

int CleanViewModel::keptCount() const
{
    return m_cleaner ? m_cleaner->scan().installedButKept : 0;
}

QString CleanViewModel::keptLine(int count)
{
    // Only a count of 1 takes the singular; zero is worded like the larger counts, so keptText is
    // never empty.
    return count == 1 ? QStringLiteral("1 installer is for an app you already have.")
                      : QString::number(count) + QStringLiteral(" installers are for apps you already have.");
}

QString CleanViewModel::keptText() const
{
    return keptLine(keptCount());
}

QString CleanViewModel::cleanTitle() const
{
    return QStringLiteral("Clean ") + folder();
}

QString CleanViewModel::emptyHeadline() const
{
    return QStringLiteral("Your ") + folder() + QStringLiteral(" folder is clean");
}

QString CleanViewModel::emptyDetail(int other)
{
    // Separates a folder with nothing to report from one whose files fit no rule: 3 gives "No
    // files match your rules. 3 other files left alone."
    if (other == 0)
        return QStringLiteral("Nothing to sort right now.");
    return QStringLiteral("No files match your rules. ") + QString::number(other) + QStringLiteral(" other ")
        + CountText::word(other, QStringLiteral("file"), QStringLiteral("files")) + QStringLiteral(" left alone.");
}

QString CleanViewModel::emptyDetail() const
{
    // A missing cleaner is worded like a scan without other files.
    return emptyDetail(m_cleaner ? m_cleaner->scan().other : 0);
}

void CleanViewModel::clean()
{
    if (m_cleaner)
        m_cleaner->clean();
}

void CleanViewModel::trashThemInstead()
{
    if (m_cleaner)
        m_cleaner->setTrashesInstalledInstallers(true);
}
