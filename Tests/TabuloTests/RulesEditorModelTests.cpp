/*
 * Checks how the rules editor's selection, file types, destination and name follow the rules being
 * edited. The fixture joins one editor to the rule store and replaces the file actions with
 * recorders, so a test sets the dialog's answer, calls the editor, then reads what was asked or
 * revealed. Changes run both ways: some tests replace the rules in the store and read the editor,
 * others act on the editor and read the store. Calls that act on the selection need select() or
 * appear() first, because a new editor has nothing selected.
 */
#include "RulesEditorModel.h"
#include "TabuloTestFolder.h"

using namespace Qt::StringLiterals;

namespace {

class RulesEditorTest : public TabuloTestFolder
{
protected:
    RulesEditorModel &editor()
    {
        // The null check limits the wiring to the first call. Later calls return the same editor,
        // so its selection, note and typed text survive from one line of a test to the next.
        if (!m_editor.rules()) {
            m_editor.setRules(&rules());
            m_editor.setFileActions({[this](const QString &p) { revealed << p; }, [](const QString &) {},
                                     [this](const FileActions::FolderRequest &r) {
                                         asked << r;
                                         return answer;
                                     }});
        }
        return m_editor;
    }
    // The index must lie inside the current list. Ids are read at call time, so an id fetched
    // before setRules() may no longer belong to a rule.
    QString idAt(qsizetype i) { return rules().rules().at(i).id.toString(QUuid::WithoutBraces); }
    // The marker keeps "no rule shown" apart from a rule whose name is empty.
    QString selectedName() { return editor().hasDetail() ? editor().name() : u"<none>"_s; }
    // Rules named A, B, C, ... in place of the defaults.
    void useRules(const QStringList &names)
    {
        // Each rule gets a fresh id, no custom destination and no file types, so only its name and
        // position matter to the tests.
        QList<SortRule> list;
        for (const QString &name : names)
            list << SortRule{QUuid::createUuid(), name, u"folder"_s, std::nullopt, {}};
        rules().setRules(list);
    }

    QStringList revealed;
    QList<FileActions::FolderRequest> asked;
    // Read when the dialog is asked for, so it must be set before chooseDestination(). Left empty,
    // it stands for a cancelled dialog.
    std::optional<QString> answer;

private:
    // Declared after the recorders that its callbacks write to, so it is destroyed before them.
    RulesEditorModel m_editor;
};

TEST_F(RulesEditorTest, ShowingTheEditorSelectsTheFirstRuleUnlessOneIsSelected)
{
    editor().appear();
    EXPECT_EQ(selectedName(), u"Images"_s);
    // A selection other than the first is needed here: with the first rule selected, the second
    // appear() would pass even if it reset the selection.
    editor().select(idAt(2));
    editor().appear();
    EXPECT_EQ(selectedName(), u"Installers"_s);
}

struct DeleteCase
{
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char *name;
    QStringList rules;
    // Zero-based position in rules before the deletion.
    int selected;
    QString expected; // the rule selected afterwards
};

class RulesEditorDelete : public RulesEditorTest, public ::testing::WithParamInterface<DeleteCase> {};

// Deleting B at index 1 of A, B, C leaves A, C, and index 1 is now C. Deleting C at index 2 leaves
// no index 2, so the selection falls back to B. Deleting the only rule leaves nothing selected,
// and canDelete() turns false.
TEST_P(RulesEditorDelete, SelectsTheFollowingRuleElseTheLastElseNothing)
{
    useRules(GetParam().rules);
    editor().select(idAt(GetParam().selected));
    editor().deleteSelected();
    EXPECT_EQ(selectedName(), GetParam().expected);
    EXPECT_EQ(editor().canDelete(), GetParam().expected != u"<none>"_s);
}

INSTANTIATE_TEST_SUITE_P(Cases, RulesEditorDelete,
                         ::testing::Values(DeleteCase{"middle", {u"A"_s, u"B"_s, u"C"_s}, 1, u"C"_s},
                                           DeleteCase{"last", {u"A"_s, u"B"_s, u"C"_s}, 2, u"B"_s},
                                           DeleteCase{"first", {u"A"_s, u"B"_s}, 0, u"B"_s},
                                           DeleteCase{"only", {u"A"_s}, 0, u"<none>"_s}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RulesEditorTest, ASelectionWhoseRuleIsGoneDeletesNothingAndSelectsTheFirst)
{
    useRules({u"A"_s, u"B"_s});
    // A new id matches no rule in the store. canDelete() still answers true, since it goes by
    // there being a selection and not by the rule being found, so deleteSelected() has to cope
    // with the missing rule itself.
    editor().select(QUuid::createUuid().toString());
    EXPECT_FALSE(editor().hasDetail());
    EXPECT_TRUE(editor().canDelete());
    editor().deleteSelected();
    EXPECT_EQ(rules().rules().size(), 2);
    EXPECT_EQ(selectedName(), u"A"_s);
}

TEST_F(RulesEditorTest, AddingAppendsAndSelectsRestoringSelectsTheNewFirst)
{
    editor().appear();
    editor().addRule();
    EXPECT_EQ(selectedName(), u"New Rule"_s);
    // Compared by id because names need not be unique.
    EXPECT_EQ(editor().selection(), rules().rules().constLast().id);
    EXPECT_EQ(editor().typesCount(rules().rules().constLast()), u"No file types"_s);

    // Copied before the rules are replaced. The restored first rule has the same name, Images, but
    // a new id, so only the id shows that the selection moved to the new rule.
    const QUuid oldFirst = rules().rules().constFirst().id;
    editor().restoreDefaults();
    EXPECT_EQ(rules().rules().size(), 3);
    EXPECT_EQ(selectedName(), u"Images"_s);
    EXPECT_NE(editor().selection(), oldFirst);
    EXPECT_EQ(editor().selection(), rules().rules().constFirst().id);
}

TEST_F(RulesEditorTest, SidebarRowsCountFileTypes)
{
    // One type and three types cover the singular and plural wording; the empty name covers the
    // row's fallback title.
    rules().setRules({SortRule{QUuid::createUuid(), u"One"_s, u"folder"_s, std::nullopt, {u"png"_s}},
                      SortRule{QUuid::createUuid(), QString(), u"folder"_s, std::nullopt, {u"a"_s, u"b"_s, u"c"_s}}});
    const QVariantList rows = editor().rows();
    EXPECT_EQ(rows.at(0).toMap().value(u"detail"_s).toString(), u"1 file type"_s);
    EXPECT_EQ(rows.at(1).toMap().value(u"title"_s).toString(), u"Untitled"_s);
    EXPECT_EQ(rows.at(1).toMap().value(u"detail"_s).toString(), u"3 file types"_s);
    EXPECT_EQ(editor().footer(), u"Files that match no rule stay in Desktop."_s);

    // A rule without a name asks for "these" files' folder.
    editor().select(idAt(1));
    // No answer is set, so this acts as a cancelled dialog and only the request is looked at.
    editor().chooseDestination();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].message, u"Choose where these files should go."_s);
    EXPECT_EQ(asked[0].prompt, u"Use Folder"_s);
    EXPECT_TRUE(asked[0].canCreateFolders);
}

TEST_F(RulesEditorTest, AddingTypesNotesWhatMovedAndAnotherRuleStartsAfresh)
{
    editor().select(idAt(1)); // Documents
    // Commas and spaces both separate types, leading "*." and "." are dropped, and case is
    // ignored. The three entries therefore become png, jpg, jpg, and the repeat counts once.
    editor().setNewTypes(u"*.PNG, .Jpg jpg"_s);
    EXPECT_TRUE(editor().canAdd());
    editor().addTypes();
    EXPECT_EQ(editor().note(), u"Moved .png, .jpg from Images."_s);
    EXPECT_EQ(editor().newTypes(), QString());
    // Added types go to the end in the order typed, so the last two entries are the new ones.
    EXPECT_EQ(editor().extensions().mid(editor().extensions().size() - 2), (QStringList{u"png"_s, u"jpg"_s}));

    editor().setNewTypes(u"mov"_s);
    editor().addTypes();
    EXPECT_EQ(editor().note(), QString()); // nothing came from another rule

    // Nothing is left once the dots are stripped, so there is no type to add.
    editor().setNewTypes(u"..."_s);
    EXPECT_FALSE(editor().canAdd());
    editor().addTypes();
    EXPECT_EQ(editor().newTypes(), u"..."_s); // kept: nothing was added

    // Gives the note some text again, so that the next selection has both a note and half-typed
    // input to clear.
    editor().setNewTypes(u"heic"_s);
    editor().addTypes();
    EXPECT_FALSE(editor().note().isEmpty());
    editor().setNewTypes(u"half typed"_s);
    editor().select(idAt(0));
    EXPECT_EQ(editor().note(), QString());
    EXPECT_EQ(editor().newTypes(), QString());
    editor().removeType(u"gif"_s);
    EXPECT_FALSE(editor().extensions().contains(u"gif"_s));
}

TEST_F(RulesEditorTest, DestinationCaptionsFollowTheRule)
{
    editor().select(idAt(0));
    // Paths are shown with ~ for the home folder, while the file actions receive the full path.
    EXPECT_EQ(editor().destination(), u"~/Desktop/Images"_s);
    EXPECT_EQ(editor().destinationCaption(), u"Created inside the folder being cleaned the first time it's needed."_s);
    EXPECT_FALSE(editor().hasCustomDestination());
    EXPECT_FALSE(editor().canShowDestination());

    // The folder must exist, or canShowDestination() would stay false after it is chosen.
    QDir().mkpath(home() + u"/Pictures/Sorted"_s);
    answer = home() + u"/Pictures/Sorted"_s;
    editor().chooseDestination();
    EXPECT_EQ(asked.constLast().message, u"Choose where Images files should go."_s);
    EXPECT_EQ(asked.constLast().start, desktop()); // the default folder does not exist yet
    EXPECT_EQ(editor().destination(), u"~/Pictures/Sorted"_s);
    EXPECT_TRUE(editor().hasCustomDestination());
    EXPECT_EQ(editor().useDefaultHelp(), u"Go back to a Images folder inside the folder being cleaned"_s);
    EXPECT_EQ(editor().destinationCaption(), u"A folder you chose. Tabulo creates it the first time it's needed."_s);
    EXPECT_TRUE(editor().canShowDestination());
    editor().showDestination();
    EXPECT_EQ(revealed, QStringList{home() + u"/Pictures/Sorted"_s});

    // The folder being cleaned is accepted as a destination, but the editor then warns that the
    // rule moves nothing.
    answer = desktop();
    editor().chooseDestination();
    EXPECT_TRUE(editor().pointsAtSource());
    EXPECT_EQ(editor().destinationCaption(),
              u"This rule points at the folder being cleaned, so it won't move anything. Choose another folder."_s);

    // Dropping the custom folder also clears the warning, which depended on it.
    editor().useDefaultDestination();
    EXPECT_FALSE(editor().hasCustomDestination());
    EXPECT_FALSE(editor().pointsAtSource());
    EXPECT_FALSE(editor().needsAttention());
}

// A relative destination from a hand-edited file that leads out of the folder being cleaned is
// refused: the rule is shown as needing attention, and says why.
TEST_F(RulesEditorTest, ADestinationLeadingOutOfTheFolderNeedsAttention)
{
    // The list is changed as a copy and set as a whole, which bypasses the folder dialog.
    QList<SortRule> list = rules().rules();
    list[0].customDestination = u"../escaped-images"_s;
    rules().setRules(list);
    editor().select(idAt(0));
    // The path is shown as it was written, not resolved.
    EXPECT_EQ(editor().destination(), u"../escaped-images"_s);
    EXPECT_TRUE(editor().needsAttention());
    EXPECT_FALSE(editor().canShowDestination());
    EXPECT_EQ(editor().destinationCaption(),
              u"This folder leads out of the folder being cleaned, so this rule won't move anything. Choose another folder."_s);

    // The warning belongs to the selected rule, so a rule with an ordinary destination does not
    // inherit it.
    editor().select(idAt(1));
    EXPECT_FALSE(editor().needsAttention());
}

TEST_F(RulesEditorTest, ANameThatCannotBeAFolderIsRefusedWithWhy)
{
    editor().select(idAt(0));
    // A slash would split the name into two folders. The refused name is not stored, and the
    // problem text stays until a valid rename clears it.
    editor().rename(u"Pic/tures"_s);
    EXPECT_EQ(editor().nameProblem(), RuleStore::folderNameRefusal());
    EXPECT_EQ(editor().name(), u"Images"_s);
    editor().rename(u"Pictures"_s);
    EXPECT_EQ(editor().nameProblem(), QString());
    EXPECT_EQ(rules().rules().constFirst().name, u"Pictures"_s);
}

} // namespace
