#include "FolderStamps.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace Qt::StringLiterals;

namespace {

void setModified(const QString &path, const QDateTime &when)
{
    const utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

void addFile(const QString &folder, const QString &name)
{
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class FolderStampsTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString folder = root.filePath(u"applications"_s);
    QStringList folders{folder, root.filePath(u"missing"_s)};
    FolderStamps stamps;
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }
};

TEST_F(FolderStampsTest, AnOldFolderIsTrustedUntilItChanges)
{
    setModified(folder, QDateTime::currentDateTime().addSecs(-60));
    EXPECT_FALSE(stamps.current(folders)) << "nothing stamped yet";
    stamps.take(folders);
    EXPECT_TRUE(stamps.current(folders));
    EXPECT_FALSE(stamps.current({folder})) << "another set of folders";
    addFile(folder, u"new.desktop"_s);
    EXPECT_FALSE(stamps.current(folders));
}

// A file added in the same timestamp step as the folder's last change leaves its time as it
// was: a folder changed just before it was stamped is read again, then trusted once older.
TEST_F(FolderStampsTest, AFolderChangedJustBeforeTheStampIsNotTrusted)
{
    const QDateTime now = QDateTime::currentDateTime();
    setModified(folder, now);
    stamps.take(folders);
    addFile(folder, u"same-step.desktop"_s);
    setModified(folder, now);
    EXPECT_FALSE(stamps.current(folders));

    setModified(folder, now.addSecs(-60));
    stamps.take(folders);
    EXPECT_TRUE(stamps.current(folders));
}

} // namespace
