/*
 * The panel's model is driven without any view: folders are added and removed, shortcuts chosen,
 * refreshes asked for and the index rebuilt, and the tests look at what reaches the library, the
 * stores and the key events. The fixture builds a library, a hot key and the model over fakes, and
 * counts the library's change signals. Time passes only when a test advances the fake scheduler,
 * while library passes and size measurements finish on their own and have to be waited for.
 */
#include "FakeKeyEvents.h"
#include "FolivoPanelModel.h"
#include "HotKey.h"
#include "LibraryFixture.h"
#include "QtPrinters.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// The panel over a library on fakes, passes not scheduled unless a test lets them.
class PanelModelTest : public LibraryTest
{
protected:
    // The model takes a reference to the library, so make() has to come first. The counter is
    // connected last and therefore starts at 0, whatever happened during the building.
    void SetUp() override
    {
        LibraryTest::SetUp();
        make();
        hotKey.registerKey();
        model = std::make_unique<FolivoPanelModel>(*library, hotKey, prefs, platform);
        QObject::connect(library.get(), &SlideLibrary::changed, [this] { ++libraryChanges; });
    }

    // How many times the settings were assigned since `from`: each assignment is one change.
    int settingsChangesAfter(const std::function<void()> &action)
    {
        // Returns 0 when the settings end up equal, even if signals came. Otherwise it counts each
        // `changed` signal, whatever caused it, so tests that use this turn autoRefresh off first.
        const SlideLibrary::Settings before = library->settings();
        const int changes = libraryChanges;
        action();
        return library->settings() == before ? 0 : libraryChanges - changes;
    }

    FakeKeyEvents keys;
    FakeSettingsStore prefs;
    // Built from `keys` and `prefs`, so it must be declared after them. The model refers to it and
    // comes later still, which means it is destroyed first.
    HotKey hotKey{keys, prefs, platform.fakeScheduler()};
    std::unique_ptr<FolivoPanelModel> model;
    int libraryChanges = 0;
};

TEST_F(PanelModelTest, RemovingAFolderHeldTwiceRemovesBothAtOnce)
{
    library->autoRefresh = false;
    library->setSettings({{u"~/Talks"_s, u"/srv/decks"_s, u"~/Talks"_s}, true, false});
    // Both copies have to go in one assignment; a count of 2 would mean they were removed one by
    // one. Removing a folder that isn't listed assigns nothing.
    EXPECT_EQ(settingsChangesAfter([&] { model->removeFolder(u"~/Talks"_s); }), 1);
    EXPECT_EQ(library->settings().folders, QStringList{u"/srv/decks"_s});
    EXPECT_EQ(settingsChangesAfter([&] { model->removeFolder(u"~/Elsewhere"_s); }), 0);
}

TEST_F(PanelModelTest, ChosenFoldersAreAppendedOneChangeEachSkippingKnownOnes)
{
    library->autoRefresh = false;
    const QString home = platform.fakePaths().userFolder(Paths::UserFolder::Home);
    library->setSettings({{u"~/Talks"_s}, true, false});
    // Five folders are chosen and four added, since the first is the ~/Talks already listed. Paths
    // below home are stored with "~" and lose a trailing slash, so Q1/ becomes ~/Q1; home itself
    // and folders outside it keep their full path.
    model->actions.chooseFolders = [&] {
        return QStringList{home + u"/Talks"_s, home + u"/Q1/"_s, u"/srv/decks"_s, home, home + u"/Q2"_s};
    };
    EXPECT_EQ(settingsChangesAfter([&] { model->addFolder(); }), 4);
    EXPECT_EQ(library->settings().folders,
              (QStringList{u"~/Talks"_s, u"~/Q1"_s, u"/srv/decks"_s, home, u"~/Q2"_s}));

    model->actions.chooseFolders = [] { return QStringList(); }; // cancelled
    EXPECT_EQ(settingsChangesAfter([&] { model->addFolder(); }), 0);
}

TEST_F(PanelModelTest, FoldersAreShownWithNamesAndIcons)
{
    library->autoRefresh = false;
    library->setSettings({{u"~/Desktop"_s, u"~/Library/CloudStorage/Dropbox-Acme"_s}, true, false});
    // Each folder is a map with keys such as "name" and "icon", so a renamed key would show only
    // as an empty value and not as a build error.
    const QVariantList folders = model->folders();
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0].toMap().value(u"icon"_s).toString(), u"menubar.dock.rectangle"_s);
    EXPECT_EQ(folders[1].toMap().value(u"name"_s).toString(), u"Dropbox Acme"_s);
}

TEST_F(PanelModelTest, PickingTheSameShortcutWritesNothingAnotherWritesAndRegisters)
{
    // Stored directly and then registered, so that 2 is in force before the writes are counted.
    // From there on the count shows only what the model writes.
    prefs.setValue(HotKey::settingKey, 2);
    hotKey.registerKey();
    const int writes = prefs.writes();
    model->chooseShortcut(2);
    EXPECT_EQ(prefs.writes(), writes);

    model->chooseShortcut(3);
    EXPECT_EQ(prefs.writes(), writes + 1);
    EXPECT_EQ(prefs.value(HotKey::settingKey).toInt(), 3);
    // Exactly one active shortcut means that the earlier one was released when the new one was
    // registered.
    ASSERT_EQ(keys.activeShortcuts().size(), 1);
    EXPECT_EQ(keys.activeShortcuts().first(), (KeyEvents::Shortcut{Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier}));
    EXPECT_EQ(model->shortcutLabel(), HotKey::choices()[3].label);
}

struct ShortcutCase
{
    const char *name;
    QJsonValue stored; // undefined: nothing stored
    int index;         // the picker's row; -1: none
    int label;         // the row whose label the search button shows
};

class PanelShortcut : public PanelModelTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(PanelShortcut, LabelAndPickerRow)
{
    // The model was built in SetUp, before this value is stored, so label and row must follow what
    // is in the store now.
    if (!GetParam().stored.isUndefined())
        prefs.setValue(HotKey::settingKey, GetParam().stored);
    EXPECT_EQ(model->shortcutIndex(), GetParam().index);
    EXPECT_EQ(model->shortcutLabel(), HotKey::choices()[size_t(GetParam().label)].label);
}

// A stored number that matches no choice (4 or -1) selects no row in the picker, but the button
// still needs a label and shows that of row 0. With nothing stored, row 0 is also the selected
// one.
INSTANTIATE_TEST_SUITE_P(Stored, PanelShortcut,
                         ::testing::Values(ShortcutCase{"two", 2, 2, 2}, ShortcutCase{"four", 4, -1, 0},
                                           ShortcutCase{"minus_one", -1, -1, 0},
                                           ShortcutCase{"none", QJsonValue::Undefined, 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelModelTest, AShortcutHeldElsewhereIsToldInTheSettings)
{
    EXPECT_FALSE(model->shortcutTaken());
    // This is the shortcut of row 3. It is marked as taken before the choice, because choosing is
    // what tries to register it.
    keys.takenByOthers << KeyEvents::Shortcut{Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier};
    model->chooseShortcut(3);
    EXPECT_TRUE(model->shortcutTaken());
}

TEST_F(PanelModelTest, ShowingThePanelTwiceWithinFiveMinutesAsksForOneRefresh)
{
    writePdfDeck(u"Roadmap.pdf"_s, 3);
    model->appeared();
    platform.fakeScheduler().advance(2.0);
    ASSERT_TRUE(waitFor([&] { return !library->running() && library->lastScan(); }));
    EXPECT_EQ(model->slideCount(), u"3"_s);
    EXPECT_EQ(model->deckLine(), u"in 1 deck: 1 PDF"_s);

    // The number of waiting tasks tells whether a refresh was asked for. After 100 seconds a
    // second showing adds none; 250 more make 350, past the 300 of five minutes, and the next
    // showing adds one.
    const int pending = platform.fakeScheduler().pendingCount();
    platform.fakeScheduler().advance(100);
    model->appeared();
    EXPECT_EQ(platform.fakeScheduler().pendingCount(), pending);
    platform.fakeScheduler().advance(250);
    model->appeared();
    EXPECT_GT(platform.fakeScheduler().pendingCount(), pending);
}

TEST_F(PanelModelTest, StartIndexingStoresItAndLeavesTheWelcome)
{
    // The flag has to be stored before make() builds the library that reads it. A new model is
    // then put over that library.
    defaults.setValue(SlideLibrary::didStartKey, false);
    make();
    FolivoPanelModel fresh(*library, hotKey, prefs, platform);
    EXPECT_FALSE(fresh.started());
    EXPECT_EQ(fresh.activityText(), u"Not checked yet"_s);
    fresh.startIndexing();
    EXPECT_TRUE(fresh.started());
    EXPECT_TRUE(defaults.boolValue(SlideLibrary::didStartKey));
}

TEST_F(PanelModelTest, RebuildForgetsTheDecksAndMeasuresTheStoreAgain)
{
    writePdfDeck(u"Roadmap.pdf"_s, 3);
    runPass();
    ASSERT_EQ(library->decks().size(), 1);
    // Measuring runs in the background: the text is empty until it finishes, hence the wait.
    model->measureIndex();
    ASSERT_TRUE(waitFor([&] { return !model->indexSize().isEmpty(); }));
    EXPECT_NE(model->indexSize(), u"0 bytes of slide pictures"_s);

    // The decks are gone as soon as rebuild() returns, but the new size arrives later, so one is
    // checked at once and the other waited for.
    model->rebuild();
    EXPECT_TRUE(library->decks().empty());
    EXPECT_TRUE(waitFor([&] { return model->indexSize() == u"0 bytes of slide pictures"_s; }));
}

} // namespace
