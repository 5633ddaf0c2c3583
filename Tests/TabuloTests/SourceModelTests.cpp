/*
 * Checks what the source picker and the settings page show about the folder being cleaned, and
 * what they ask of the desktop. Both models share one cleaner and one set of recorded actions,
 * since the settings fixture builds on the source fixture. A test prepares folders and the
 * dialog's answer, calls a model, then reads the cleaner's source, the model's texts or the
 * recorded paths. Folders are really created, locked and cleaned on disk, because the answers
 * depend on their state.
 */
#include "SettingsModel.h"
#include "SourceModel.h"
#include "TabuloTestFolder.h"

using namespace Qt::StringLiterals;

namespace {

// The desktop as the views see it: what was revealed, opened, and what the folder dialog answers.
struct RecordedActions
{
    QStringList revealed;
    QStringList opened;
    QList<FileActions::FolderRequest> asked;
    // Empty means the dialog was cancelled. It is read at the moment of asking, so set it before
    // the call that opens the dialog.
    std::optional<QString> answer;

    // The callbacks keep a pointer to this object, so it must stay in place for as long as a model
    // can call them. Their order is fixed: reveal, open, ask.
    FileActions actions()
    {
        return {[this](const QString &path) { revealed << path; }, [this](const QString &path) { opened << path; },
                [this](const FileActions::FolderRequest &request) {
                    asked << request;
                    return answer;
                }};
    }
};

class SourceModelTest : public TabuloTestFolder
{
protected:
    // The cleaner and actions are handed over on each call, so the model is bound to the fixture's
    // current cleaner.
    SourceModel &source()
    {
        m_source.setCleaner(&cleaner());
        m_source.setFileActions(desktopActions.actions());
        return m_source;
    }
    // Declared before the model that calls into it, so it is destroyed after it.
    RecordedActions desktopActions;

private:
    SourceModel m_source;
};

TEST_F(SourceModelTest, TheHomeFoldersAreTickedAndAnyOtherIsNamed)
{
    EXPECT_EQ(source().kind(), SourceModel::Kind::Desktop);
    EXPECT_EQ(source().folder(), u"Desktop"_s);
    EXPECT_EQ(source().path(), u"~/Desktop"_s);
    // No folder name appears here while one of the home folders is the source.
    EXPECT_EQ(source().otherTitle(), u"Other folder\u2026"_s);
    EXPECT_EQ(source().staysText(), u"Files that match no rule stay in Desktop."_s);

    QDir().mkpath(home() + u"/Downloads"_s);
    source().chooseHomeFolder(SourceModel::Kind::Downloads);
    EXPECT_EQ(cleaner().source(), home() + u"/Downloads"_s);
    EXPECT_EQ(source().kind(), SourceModel::Kind::Downloads);

    // Any folder besides the home folders gives Kind::Other, and its last path part, Projects,
    // goes into the title.
    QDir().mkpath(home() + u"/Work/Projects"_s);
    desktopActions.answer = home() + u"/Work/Projects"_s;
    source().chooseFolder();
    ASSERT_EQ(desktopActions.asked.size(), 1);
    EXPECT_EQ(desktopActions.asked[0].message, u"Choose the folder Tabulo should tidy."_s);
    EXPECT_EQ(desktopActions.asked[0].prompt, u"Clean This Folder"_s);
    // The dialog opens at the current source, which is Downloads after the step above.
    EXPECT_EQ(desktopActions.asked[0].start, home() + u"/Downloads"_s);
    EXPECT_FALSE(desktopActions.asked[0].canCreateFolders);
    EXPECT_EQ(source().kind(), SourceModel::Kind::Other);
    EXPECT_EQ(source().otherTitle(), u"Other: Projects\u2026"_s);
    EXPECT_EQ(source().path(), u"~/Work/Projects"_s);
}

TEST_F(SourceModelTest, CancellingTheDialogChangesNothing)
{
    desktopActions.answer = std::nullopt;
    source().chooseFolder();
    EXPECT_EQ(cleaner().source(), desktop());
}

TEST_F(SourceModelTest, AFolderThatIsGoneIsNamedWithWhyAndItsParentIsOpened)
{
    // Only the parent is created, so Old/Gone is missing while the place it would be in can still
    // be opened.
    QDir().mkpath(home() + u"/Old"_s);
    cleaner().setSource(home() + u"/Old/Gone"_s);
    EXPECT_TRUE(source().noAccess());
    EXPECT_EQ(source().noAccessTitle(), u"Tabulo can't see your Gone folder"_s);
    EXPECT_EQ(source().noAccessText(),
              u"~/Old/Gone doesn't exist. Check the folder and its permissions in your file manager, or pick a different folder above."_s);
    source().showInFileManager();
    // The path goes to the open action, not to reveal: a missing folder cannot be pointed out
    // inside its parent.
    EXPECT_EQ(desktopActions.opened, QStringList{home() + u"/Old"_s});

    // Creating the folder is not enough on its own; tryAgain() makes the model look again.
    QDir().mkpath(home() + u"/Old/Gone"_s);
    source().tryAgain();
    EXPECT_FALSE(source().noAccess());
}

TEST_F(SourceModelTest, ProblemsAreToldApart)
{
    write(desk("notes.txt"));
    EXPECT_EQ(SourceModel::problemWith(desktop() + u"/missing"_s), SourceModel::Problem::Missing);
    EXPECT_EQ(SourceModel::problemWith(desktop() + u"/notes.txt"_s), SourceModel::Problem::NotAFolder);
    if (::geteuid() != 0) { // root reads and writes anything
        const QString locked = home() + u"/Locked"_s;
        QDir().mkpath(locked);
        ::chmod(QFile::encodeName(locked).constData(), 0);
        // Mode 0 takes away all access. Reading is reported first, although writing is impossible
        // too.
        EXPECT_EQ(SourceModel::problemWith(locked), SourceModel::Problem::CannotRead);
        ::chmod(QFile::encodeName(locked).constData(), 0555);
        // Mode 0555 allows listing and entering but not creating or removing entries, which moving
        // files out of a folder needs.
        EXPECT_EQ(SourceModel::problemWith(locked), SourceModel::Problem::CannotWrite);
        ::chmod(QFile::encodeName(locked).constData(), 0755);
    }
    // The path is put into the text as given, so the caller passes the short ~ form.
    EXPECT_EQ(SourceModel::problemText(SourceModel::Problem::CannotRead, u"~/Desktop"_s),
              u"You don't have permission to open ~/Desktop. Check the folder and its permissions in your file manager, or pick a different folder above."_s);
}

class SettingsModelTest : public SourceModelTest
{
protected:
    SettingsModel &settings()
    {
        m_settings.setCleaner(&cleaner());
        m_settings.setFileActions(desktopActions.actions());
        return m_settings;
    }
    // Rows are built again on each call, so a test sees changes made since the last one. The index
    // must be within the list.
    QVariantMap row(int i) { return settings().ruleRows().at(i).toMap(); }

private:
    SettingsModel m_settings;
};

TEST_F(SettingsModelTest, AFolderIsShownOnlyOnceItExists)
{
    EXPECT_EQ(settings().ruleRows().size(), 3);
    EXPECT_EQ(row(0).value(u"name"_s).toString(), u"Images"_s);
    EXPECT_EQ(row(0).value(u"destination"_s).toString(), u"~/Desktop/Images"_s);
    EXPECT_FALSE(row(0).value(u"canShow"_s).toBool());
    EXPECT_FALSE(row(0).value(u"refused"_s).toBool());
    // Calling show() directly tests its own check, not just the canShow flag: a folder that does
    // not exist is not revealed.
    settings().show(row(0).value(u"id"_s).toString());
    EXPECT_TRUE(desktopActions.revealed.isEmpty());

    // The png matches the Images rule, and cleaning creates that rule's folder, which turns
    // canShow on.
    write(desk("a.png"));
    cleaner().clean();
    EXPECT_TRUE(row(0).value(u"canShow"_s).toBool());
    settings().show(row(0).value(u"id"_s).toString());
    EXPECT_EQ(desktopActions.revealed, QStringList{desktop() + u"/Images"_s});
    EXPECT_EQ(settings().shareContent().summary(), u"This week: 1 file sorted"_s);

    // A folder that leads out of the folder being cleaned is refused, and the row says so.
    QList<SortRule> list = rules().rules();
    // From ~/Desktop, "../Papers" leads to ~/Papers, outside the folder being cleaned.
    list[1].customDestination = u"../Papers"_s;
    rules().setRules(list);
    EXPECT_TRUE(row(1).value(u"refused"_s).toBool());
    EXPECT_FALSE(row(1).value(u"canShow"_s).toBool());
}

} // namespace
