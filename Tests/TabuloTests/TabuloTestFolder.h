/*
 * Gives each test a Desktop, rules and a cleaner over one fake platform, and file helpers that
 * work on raw byte paths. The rule store and the cleaner are built on first use, so a test can lay
 * out files beforehand, and asking for the cleaner also makes the rules it works with.
 */
#pragma once

#include "DesktopCleaner.h"
#include "FakePlatform.h"
#include "QtPrinters.h"
#include "RuleStore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A Desktop, a support folder and the fakes of one Tabulo, all inside a temporary folder. Paths in
// the tests are byte strings, as the cleaner keeps them.
class TabuloTestFolder : public ::testing::Test
{
protected:
    FakePlatform platform;
    // Outlives dropCleaner(), so the next cleaner is given the same settings store.
    FakeSettingsStore defaults;

    QString root() const { return platform.fakePaths().root(); }
    QString home() const { return platform.paths().userFolder(Paths::UserFolder::Home); }
    QString desktop() const { return platform.paths().userFolder(Paths::UserFolder::Desktop); }
    QString support() const { return root() + QStringLiteral("/data/Tabulo"); }
    QString appFolder() const { return root() + QStringLiteral("/applications"); }
    // The name is appended as raw bytes, so one that is not valid UTF-8 stays as it is.
    QByteArray desk(const QByteArray &name) const { return QFile::encodeName(desktop()) + '/' + name; }

    RuleStore &rules()
    {
        if (!m_rules)
            m_rules = std::make_unique<RuleStore>(support(), platform.paths());
        return *m_rules;
    }
    DesktopCleaner &cleaner()
    {
        if (!m_cleaner)
            m_cleaner = makeCleaner();
        return *m_cleaner;
    }
    // Makes a cleaner apart from the one cleaner() keeps, yet on the same rules, settings and
    // support folder.
    std::unique_ptr<DesktopCleaner> makeCleaner(std::optional<QString> source = std::nullopt)
    {
        return std::make_unique<DesktopCleaner>(rules(), source, defaults, support(), platform, QStringList{appFolder()},
                                                CleanerWorker::Mode::Inline);
    }
    // References from cleaner() dangle after this; the next call builds a new one.
    void dropCleaner() { m_cleaner.reset(); }

    // A file with the given bytes as its name and content (the name by default).
    static void write(const QByteArray &path, const QByteArray &content = {})
    {
        QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        // Null, not empty, picks the default: pass QByteArray("") to get an empty file.
        const QByteArray bytes = content.isNull() ? path : content;
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    static bool exists(const QByteArray &path)
    {
        // lstat() does not follow links, so a dangling symlink counts as existing.
        struct stat st {};
        return ::lstat(path.constData(), &st) == 0;
    }
    static QByteArray read(const QByteArray &path)
    {
        const int fd = ::open(path.constData(), O_RDONLY);
        // A marker rather than empty bytes, so a missing file can't pass for an empty one.
        if (fd < 0)
            return "<missing>";
        QFile file;
        // The QFile takes over the descriptor and closes it when it goes out of scope.
        file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        return file.readAll();
    }
    // A desktop entry of an installed app, made now.
    void installApp(const QString &id, const QString &name, const QString &type = QStringLiteral("Application"))
    {
        write(QFile::encodeName(appFolder() + QLatin1Char('/') + id + QStringLiteral(".desktop")),
              "[Desktop Entry]\nType=" + type.toUtf8() + "\nName=" + name.toUtf8() + "\nExec=true\n");
    }
    // Uses the kept cleaner directly, so cleaner() must have been called before, and the group
    // index must be in range.
    QStringList groupNames(qsizetype group) const
    {
        QStringList names;
        for (const QByteArray &path : m_cleaner->scan().groups.at(group).files)
            names << QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
        return names;
    }

private:
    // Declared before the cleaner so that it outlives it.
    std::unique_ptr<RuleStore> m_rules;
    std::unique_ptr<DesktopCleaner> m_cleaner;
};
