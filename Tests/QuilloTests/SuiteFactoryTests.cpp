/*
 * Pins down the real tools that the suite ships: their identity, fixed order, settings domains and
 * minimum system versions. SuiteFactory builds the modules over a fake platform, while QuilloTools
 * holds the descriptors they come from, and the tests hold the two against a handwritten table and
 * each other. Position matters, because several checks match a tool by its index.
 */
#include "FakePlatform.h"
#include "QtPrinters.h"
#include "SuiteFactory.h"
#include "ToolDescriptor.h"
#include "ToolModule.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// One row of the expected table. The id and the shown name are separate: "ombrel" is shown as
// "Veilo" and "plauda" as "Tappora".
struct Identity
{
    QString id;
    QString name;
    QString symbol;
    // Follows the id and not the shown name: Veilo's folder is "Ombrel".
    QString folder;
    QString tagline;
    ToolGroup group;
    OperatingSystemVersion minimum;
};

TEST(SuiteFactoryTest, MakesTheNineToolsInTheFixedOrderNoneRunning)
{
    FakePlatform platform;
    const auto tools = SuiteFactory::tools(platform);
    // Written out in full instead of being read from the descriptors, so that an accidental change
    // to a descriptor fails here.
    const std::vector<Identity> expected{
        {u"tabulo"_s, u"Tabulo"_s, u"tray.and.arrow.down.fill"_s, u"Tabulo"_s,
         u"Sorts loose Desktop files into folders"_s, ToolGroup::Files, {13, 0, 0}},
        {u"labrio"_s, u"Labrio"_s, u"text.viewfinder"_s, u"Labrio"_s, u"Names new screenshots from their text"_s,
         ToolGroup::Files, {13, 0, 0}},
        {u"kadrix"_s, u"Kadrix"_s, u"photo.on.rectangle"_s, u"Kadrix"_s,
         u"Pastes recent screenshots with a shortcut"_s, ToolGroup::Files, {13, 0, 0}},
        {u"folivo"_s, u"Folivo"_s, u"rectangle.and.text.magnifyingglass"_s, u"Folivo"_s,
         u"Searches every slide in your decks"_s, ToolGroup::Files, {13, 0, 0}},
        {u"pristo"_s, u"Pristo"_s, u"text.alignleft"_s, u"Pristo"_s,
         u"Cleans text copied from terminals and AI chats"_s, ToolGroup::Clipboard, {13, 0, 0}},
        {u"ombrel"_s, u"Veilo"_s, u"lock.shield"_s, u"Ombrel"_s, u"Masks API keys before you paste them"_s,
         ToolGroup::Clipboard, {13, 0, 0}},
        {u"parlio"_s, u"Parlio"_s, u"chart.pie"_s, u"Parlio"_s, u"Your share of the talking on calls"_s,
         ToolGroup::Sound, {14, 2, 0}},
        {u"sordiva"_s, u"Sordiva"_s, u"waveform.badge.mic"_s, u"Sordiva"_s, u"Mutes coughs and barks on calls"_s,
         ToolGroup::Sound, {14, 0, 0}},
        {u"plauda"_s, u"Tappora"_s, u"hands.clap.fill"_s, u"Plauda"_s, u"Clap twice to pause the music"_s,
         ToolGroup::Sound, {14, 0, 0}},
    };
    // Has to be an ASSERT: the loop runs over tools.size() and also indexes expected, which would
    // read past its end if the sizes differed.
    ASSERT_EQ(tools.size(), expected.size());
    for (size_t i = 0; i < tools.size(); ++i) {
        const ToolModule &tool = *tools[i];
        const Identity &want = expected[i];
        // Adds the tool's id to any failure inside the loop, which would otherwise show only the
        // values.
        SCOPED_TRACE(want.id.toStdString());
        EXPECT_EQ(tool.id(), want.id);
        EXPECT_EQ(tool.app().name, want.name);
        EXPECT_EQ(tool.app().symbol, want.symbol);
        EXPECT_EQ(tool.app().folderName, want.folder);
        EXPECT_EQ(tool.tagline(), want.tagline);
        EXPECT_EQ(tool.group(), want.group);
        EXPECT_EQ(tool.minimumOS(), want.minimum);
        EXPECT_FALSE(tool.isRunning());
        // Parlio needs 14.2, so this relies on the fake system reporting at least that version by
        // default.
        EXPECT_TRUE(tool.isSupported());
        // Each tool is made from its own entry of the list of descriptors.
        EXPECT_EQ(tool.app(), QuilloTools::all().at(i)->app);
    }
}

TEST(SuiteFactoryTest, EveryDescriptorIsFoundByItsIdAndNamesItsOlderApp)
{
    QStringList ids;
    for (const ToolDescriptor *tool : QuilloTools::all()) {
        SCOPED_TRACE(tool->app.slug.toStdString());
        // Checked before the slug is added, so the second of two equal slugs is the one that
        // fails.
        EXPECT_FALSE(ids.contains(tool->app.slug));
        ids << tool->app.slug;
        // Compares pointers: the lookup must return the very entry in the list, not an equal copy.
        EXPECT_EQ(QuilloTools::find(tool->app.slug), tool);
        EXPECT_FALSE(tool->olderName.isEmpty());
        // For tabulo this gives org.quillo.tabulo, and the next line org.quillo.tabulo.app.
        EXPECT_EQ(tool->serviceName(), u"org.quillo."_s + tool->app.slug);
        EXPECT_EQ(tool->standardDomain(), u"org.quillo."_s + tool->app.slug + u".app"_s);
    }
    // The suite's own name is not a tool, and an id that is not in the list gives null.
    EXPECT_EQ(QuilloTools::find(u"quillo"_s), nullptr);
}

TEST(SuiteFactoryTest, EachToolKeepsItsSettingsInItsOwnDomain)
{
    FakePlatform platform;
    const auto tools = SuiteFactory::tools(platform);
    for (const auto &tool : tools) {
        // Written through the tool but read back through the platform's store of that name, which
        // proves where the value landed.
        tool->defaults().setValue(QStringLiteral("Probe"), tool->id());
        EXPECT_EQ(platform.fakeSettings().store(u"org.quillo."_s + tool->id()).string(QStringLiteral("Probe")), tool->id());
    }
}

TEST(SuiteFactoryTest, OnAnOlderSystemTheSoundToolsSayWhatTheyNeed)
{
    FakePlatform platform;
    // Version 13.5 lies between the two kinds of minimum: enough for the tools that need 13, too
    // old for those that need 14 or 14.2.
    platform.fakeSystemInfo().version = {13, 5, 0};
    const auto tools = SuiteFactory::tools(platform);
    // Indexes 6, 7 and 8 are parlio, sordiva and plauda in the fixed order. The text keeps the
    // minor version of 14.2 but shortens 14.0 to "14".
    EXPECT_EQ(tools[6]->unsupportedReason(), u"Needs system version 14.2"_s);
    EXPECT_EQ(tools[7]->unsupportedReason(), u"Needs system version 14"_s);
    EXPECT_EQ(tools[8]->unsupportedReason(), u"Needs system version 14"_s);
    EXPECT_FALSE(tools[0]->unsupportedReason());
}

} // namespace
