/*
 * Switches start at login on and off by writing or removing one desktop entry in the autostart
 * folder of the given config home. The entry is the only state: reading and writing share one path
 * built from the id and nothing is cached, so a change made elsewhere shows at the next query.
 */
#include "LoginItem.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>

XdgAutostartLoginItem::XdgAutostartLoginItem(QString configHome, QString id, QString name, QString executable)
    : m_configHome(std::move(configHome)), m_id(std::move(id)), m_name(std::move(name)), m_executable(std::move(executable))
{
}

QString XdgAutostartLoginItem::entryPath() const
{
    return m_configHome + QStringLiteral("/autostart/") + m_id + QStringLiteral(".desktop");
}

bool XdgAutostartLoginItem::isEnabled() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A desktop may switch an entry off without removing it.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed == "Hidden=true" || trimmed == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

namespace {
// Desktop-entry Exec quoting: the path in double quotes with its reserved characters escaped.
QString quotedExec(const QString &path)
{
    QString escaped;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    // A percent sign starts a field code in Exec, so a literal one is doubled: /opt/50%/a$b ends
    // up as /opt/50%%/a\$b between the quotes.
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
}

std::optional<QString> XdgAutostartLoginItem::setEnabled(bool enabled)
{
    const QString path = entryPath();
    if (!enabled) {
        // An entry that is already gone counts as switched off, not as an error.
        if (QFile::exists(path) && !QFile::remove(path))
            return QStringLiteral("cannot remove %1").arg(path);
        return std::nullopt;
    }
    if (m_executable.isEmpty() || !QFile::exists(m_executable))
        return QStringLiteral("the program's own path is unknown");
    if (!QDir().mkpath(m_configHome + QStringLiteral("/autostart")))
        return QStringLiteral("cannot create the autostart folder");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Both values go in with one arg call; chained calls would also replace a %1 or %2 contained
    // in the name or path.
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(m_name, quotedExec(m_executable));
    file.write(entry.toUtf8());
    // A failed write is reported here too, and the former entry then stays as it was, because the
    // new text replaces it only on commit.
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
