/*
 * Checks the folder chooser in two ways: make() builds the dialog so its settings can be read
 * without showing it, and choose() is run to its end with an answer arranged beforehand.
 */
#include "FolderDialog.h"
#include "FolderDialogAnswer.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FolderDialogTest, ShowsFoldersOnlyWithTheRequestsWordsAndStart)
{
    QTemporaryDir start;
    // The last value decides whether the dialog may change the disk: false makes it read-only, and
    // true, as in the final check, leaves that option off.
    const FolderDialog::Request request{QStringLiteral("Choose a folder."), QStringLiteral("Index"), start.path(), false};
    const std::unique_ptr<QFileDialog> dialog = FolderDialog::make(request);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly));
    EXPECT_EQ(dialog->windowTitle(), request.message);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), request.prompt);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(start.path()).absolutePath());
    EXPECT_EQ(dialog->sidebarUrls().value(0), QUrl::fromLocalFile(QDir::homePath()));
    EXPECT_FALSE(FolderDialog::make({{}, {}, {}, true})->testOption(QFileDialog::ReadOnly));
}

TEST(FolderDialogTest, GivesTheChosenFolderAndNothingWhenCancelled)
{
    QTemporaryDir start;
    ASSERT_TRUE(QDir(start.path()).mkdir(QStringLiteral("Talks")));
    const FolderDialog::Request request{QStringLiteral("Choose a folder."), QStringLiteral("Use Folder"), start.path(), true};

    auto seen = std::make_shared<FolderDialogSeen>();
    // Arranged before choose(), which returns only once the dialog has been answered; seen
    // collects what the dialog showed.
    answerFolderDialog(start.filePath(QStringLiteral("Talks")), seen);
    EXPECT_EQ(FolderDialog::choose(request), start.filePath(QStringLiteral("Talks")));
    EXPECT_EQ(seen->prompt, request.prompt);

    // An empty answer stands for cancelling, which gives nullopt and not an empty path.
    answerFolderDialog({});
    EXPECT_EQ(FolderDialog::choose(request), std::nullopt);
}

} // namespace
