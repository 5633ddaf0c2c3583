/*
 * Covers the store that holds the sorting rules: loading them from rules.json, saving after
 * changes, looking them up by extension and working out where each rule sends its files. Tests
 * that need a particular file write it before they first call rules(), so that the store finds it
 * when it loads. Later checks compare the store in memory with the bytes on disk. Much of the
 * weight lies on input from outside, namely damaged or older files, typed extensions, and names or
 * destinations that would lead out of the source folder.
 */
#include "TabuloTestFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

class RuleStoreTest : public TabuloTestFolder
{
protected:
    QString file() const { return support() + u"/rules.json"_s; }
    void writeFile(const QByteArray &json) { write(QFile::encodeName(file()), json); }
    // Parses the file afresh from disk, so a test sees what was written and not what the store
    // remembers. Content that is not a JSON array comes back as an empty array.
    QJsonArray saved() const
    {
        QFile f(file());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).array();
    }
    // Reduces rules to their names, for comparisons in which the ids may differ.
    static QStringList names(const QList<SortRule> &rules)
    {
        QStringList out;
        for (const SortRule &r : rules)
            out << r.name;
        return out;
    }
};

TEST_F(RuleStoreTest, WithoutAFileTheDefaultsAreUsedAndNothingIsWritten)
{
    EXPECT_EQ(names(rules().rules()), (QStringList{u"Images"_s, u"Documents"_s, u"Installers"_s}));
    // Two separate calls give equal lists, ids included, so the built-in defaults carry fixed ids.
    EXPECT_EQ(rules().rules(), SortRule::defaults());
    EXPECT_TRUE(QDir(support()).exists());
    // The store makes its folder but not the file; a file appears once the rules are changed.
    EXPECT_FALSE(QFile::exists(file()));
    // Lookup ignores case, so the extension can be passed as it stands in the file name.
    EXPECT_EQ(rules().rule(u"PNG"_s)->name, u"Images"_s);
    EXPECT_EQ(rules().rule(u"deb"_s)->name, u"Installers"_s);
    // An empty extension belongs to no rule, which keeps files such as "notes" out of the groups.
    EXPECT_FALSE(rules().rule(QString()));
}

TEST_F(RuleStoreTest, AnEmptyArrayMeansNoRules)
{
    // An empty list is a valid choice and differs from a missing or damaged file, which brings the
    // defaults back.
    writeFile("[]");
    EXPECT_TRUE(rules().rules().isEmpty());
}

struct BadFileCase
{
    const char *name;
    QByteArray json;
};
// RuleStoreTest already has the test base class, so just the parameter interface is added;
// TestWithParam would bring that base in a second time.
class RuleStoreBadFile : public RuleStoreTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(RuleStoreBadFile, FallsBackToTheDefaultsAndKeepsTheFile)
{
    writeFile(GetParam().json);
    EXPECT_EQ(rules().rules(), SortRule::defaults());
    // The damaged file stays byte for byte as it was, so a slip made while editing by hand can
    // still be mended.
    EXPECT_EQ(read(QFile::encodeName(file())), GetParam().json);
}

// Each case breaks one demand: valid JSON, an array at the top, a symbol in the rule, extensions
// given as an array, and an id that is a UUID.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleStoreBadFile,
    ::testing::Values(
        BadFileCase{"not_json", "{oops"}, BadFileCase{"an_object", R"({"rules":[]})"},
        BadFileCase{"missing_symbol", R"([{"id":"6F1C3A52-0D1B-4C55-9D5C-111111111111","name":"A","extensions":[]}])"},
        BadFileCase{"extensions_not_array",
                    R"([{"id":"6F1C3A52-0D1B-4C55-9D5C-111111111111","name":"A","symbol":"s","extensions":"png"}])"},
        BadFileCase{"id_no_uuid", R"([{"id":"seven","name":"A","symbol":"s","extensions":[]}])"}),
    [](const auto &info) { return std::string(info.param.name); });

struct OlderFileCase
{
    const char *name;
    // Inserted as text after the last fixed member, so it must be one or more complete JSON
    // members without a comma at either end.
    QByteArray members;
    std::optional<QString> expected;
};
class RuleStoreOlderFile : public RuleStoreTest, public ::testing::WithParamInterface<OlderFileCase> {};

TEST_P(RuleStoreOlderFile, ReadsTheOlderDestinationOnlyWithoutACustomOne)
{
    writeFile(R"([{"id":"6f1c3a52-0d1b-4c55-9d5c-111111111111","name":"Images","symbol":"photo","extensions":["png"],)"
              + GetParam().members + "}]");
    ASSERT_EQ(rules().rules().size(), 1);
    // No value means that the destination follows the source folder and the rule's name.
    EXPECT_EQ(rules().rules().first().customDestination, GetParam().expected);
    // The file has the id in small letters although the store writes capitals; both forms are
    // read.
    EXPECT_EQ(rules().rules().first().id, QUuid(u"6f1c3a52-0d1b-4c55-9d5c-111111111111"_s));
}

// The older "~/Desktop/Images" is just what the rule Images would get by itself, so it turns into
// no custom destination. "~/Pictures" differs and is kept. A null custom destination counts as
// absent, so the older member is used, while unknown members are passed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleStoreOlderFile,
    ::testing::Values(OlderFileCase{"default_destination", R"("destination":"~/Desktop/Images")", std::nullopt},
                      OlderFileCase{"other_destination", R"("destination":"~/Pictures")", u"~/Pictures"_s},
                      OlderFileCase{"custom_wins", R"("customDestination":"~/A","destination":"~/B")", u"~/A"_s},
                      OlderFileCase{"null_custom", R"("customDestination":null,"destination":"~/B")", u"~/B"_s},
                      OlderFileCase{"unknown_member", R"("colour":"red")", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RuleStoreTest, SavesEveryAssignmentCompactWithCapitalIdsAndNoEmptyDestination)
{
    QSignalSpy spy(&rules(), &RuleStore::changed);
    const QUuid id = rules().addRule();
    EXPECT_EQ(spy.count(), 1);
    const QByteArray bytes = read(QFile::encodeName(file()));
    // Compact JSON has no line breaks.
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_FALSE(bytes.contains("destination"));
    const QJsonArray array = saved();
    // The three defaults are written along with the new rule: the first change puts the whole list
    // on disk.
    ASSERT_EQ(array.size(), 4);
    EXPECT_EQ(array.at(3)[u"id"_s].toString(), id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(array.at(3)[u"symbol"_s].toString(), u"folder"_s);

    rules().setDestination(id, home() + u"/Pictures/Inbox"_s);
    // The absolute path was given, but the file holds it with "~" for the home folder.
    EXPECT_EQ(saved().at(3)[u"customDestination"_s].toString(), u"~/Pictures/Inbox"_s);
    // A second store on the same folder loads what the first one saved, which shows that nothing
    // is lost on the way through the file.
    RuleStore again(support(), platform.paths());
    EXPECT_EQ(again.rules(), rules().rules());
}

TEST_F(RuleStoreTest, LookupTakesTheEarlierRuleOfAHandEditedFile)
{
    writeFile(R"([{"id":"6F1C3A52-0D1B-4C55-9D5C-111111111111","name":"A","symbol":"s","extensions":["png"]},)"
              R"({"id":"6F1C3A52-0D1B-4C55-9D5C-222222222222","name":"B","symbol":"s","extensions":["png","jpg"]}])");
    // Both rules list png and the first one wins; jpg is listed by B alone.
    EXPECT_EQ(rules().rule(u"Png"_s)->name, u"A"_s);
    EXPECT_EQ(rules().rule(u"JPG"_s)->name, u"B"_s);
}

struct AddRuleCase
{
    const char *name;
    QStringList existing;
    QString expected;
};
class RuleStoreAddRule : public RuleStoreTest, public ::testing::WithParamInterface<AddRuleCase> {};

TEST_P(RuleStoreAddRule, TakesTheFirstFreeName)
{
    QList<SortRule> list;
    // These rules have no extensions, as names alone matter here.
    for (const QString &name : GetParam().existing)
        list << SortRule{QUuid::createUuid(), name, u"folder"_s, std::nullopt, {}};
    rules().setRules(list);
    const QUuid id = rules().addRule();
    EXPECT_EQ(rules().rule(id)->name, GetParam().expected);
    // A new rule goes to the end of the list, so the earlier ones keep their indexes.
    EXPECT_EQ(rules().rules().last().id, id);
}

// With "New Rule" and "New Rule 3" taken, the lowest free number is 2, so a gap is filled before
// the count goes on. Names are compared with case, so "new rule" does not block "New Rule".
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleStoreAddRule,
    ::testing::Values(AddRuleCase{"none", {}, u"New Rule"_s},
                      AddRuleCase{"gap", {u"New Rule"_s, u"New Rule 3"_s}, u"New Rule 2"_s},
                      AddRuleCase{"next", {u"New Rule"_s, u"New Rule 2"_s}, u"New Rule 3"_s},
                      AddRuleCase{"case_differs", {u"new rule"_s}, u"New Rule"_s}),
    [](const auto &info) { return std::string(info.param.name); });

struct ParseCase
{
    const char *name;
    QString typed;
    QStringList expected;
};
class RuleStoreParse : public ::testing::TestWithParam<ParseCase> {};

// parseExtensions needs no store, so these cases run without the folder fixture.
TEST_P(RuleStoreParse, KeepsCleanExtensionsInFirstOrder)
{
    EXPECT_EQ(RuleStore::parseExtensions(GetParam().typed), GetParam().expected);
}

// "*.PNG, .Jpg jpg" is split at commas and white space, loses its stars and outer dots and is put
// in small letters; the second jpg is then a duplicate, which leaves png and jpg. A dot, plus or
// semicolon inside a piece rejects the whole piece, so "mp3;wav" gives nothing and not two
// extensions.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleStoreParse,
    ::testing::Values(ParseCase{"stars_dots_case", u"*.PNG, .Jpg jpg"_s, {u"png"_s, u"jpg"_s}},
                      ParseCase{"inner_dot", u"tar.gz"_s, {}}, ParseCase{"plus", u"c++"_s, {}},
                      ParseCase{"semicolon", u"mp3;wav"_s, {}}, ParseCase{"outer_dots", u"..heic.."_s, {u"heic"_s}},
                      ParseCase{"white_space", u"a  \t b\n\nc"_s, {u"a"_s, u"b"_s, u"c"_s}},
                      ParseCase{"digits_accents", u"7z, ÉPUB"_s, {u"7z"_s, u"épub"_s}},
                      ParseCase{"nothing", u" , "_s, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RuleStoreTest, AddingExtensionsTakesThemFromOtherRulesAndSaysSo)
{
    const QUuid images = rules().rules().at(0).id;
    const QUuid documents = rules().rules().at(1).id;
    // An extension belongs to one rule at a time when added this way, so it is taken from its old
    // rule, and the returned text tells the user.
    EXPECT_EQ(rules().addExtensions(u"jpg"_s, documents), u"Moved .jpg from Images."_s);
    EXPECT_FALSE(rules().rule(images)->extensions.contains(u"jpg"_s));
    EXPECT_EQ(rules().rule(documents)->extensions.last(), u"jpg"_s);

    const QUuid added = rules().addRule();
    // heic was typed first and Images stands first in the list, yet the sentence about Documents
    // comes first: the text follows neither order.
    EXPECT_EQ(rules().addExtensions(u"heic, pdf"_s, added), u"Moved .pdf from Documents. Moved .heic from Images."_s);

    QSignalSpy spy(&rules(), &RuleStore::changed);
    // The rule has this extension already, so there is nothing to tell.
    EXPECT_EQ(rules().addExtensions(u"heic"_s, added), std::nullopt);
    EXPECT_EQ(spy.count(), 1); // written again all the same
    // No usable extension is left after parsing, so nothing is saved and no signal is sent. The
    // unknown rule id below ends the same way.
    EXPECT_EQ(rules().addExtensions(u"c++"_s, added), std::nullopt);
    EXPECT_EQ(rules().addExtensions(u"png"_s, QUuid::createUuid()), std::nullopt);
    EXPECT_EQ(spy.count(), 1);

    rules().removeExtension(u"HEIC"_s, added);
    // Removal compares the text exactly, unlike lookup: "HEIC" does not remove "heic".
    EXPECT_TRUE(rules().rule(added)->extensions.contains(u"heic"_s));
}

struct TildeCase
{
    const char *name;
    QString path; // relative to the test root, "/" first
    QString expected;
};
class RuleStoreTilde : public RuleStoreTest, public ::testing::WithParamInterface<TildeCase> {};

TEST_P(RuleStoreTilde, WritesTheHomeFolderAsTilde)
{
    // An expected value with "~" is complete as it stands; others lie outside the home folder and
    // get the test root in front, which is not known until the test runs.
    const QString expected = GetParam().expected.startsWith(u'~') ? GetParam().expected : root() + GetParam().expected;
    EXPECT_EQ(SortRule::tildePath(root() + GetParam().path, home()), expected);
}

// "/homeless/x" begins with the same letters as "/home" but is not inside it, so the comparison
// must stop at a folder boundary. Trailing slashes and ".." are resolved before the home folder is
// replaced.
INSTANTIATE_TEST_SUITE_P(Cases, RuleStoreTilde,
                         ::testing::Values(TildeCase{"home", u"/home"_s, u"~"_s},
                                           TildeCase{"desktop", u"/home/Desktop/"_s, u"~/Desktop"_s},
                                           TildeCase{"dot_dot", u"/home/a/../Desktop"_s, u"~/Desktop"_s},
                                           TildeCase{"outside", u"/elsewhere"_s, u"/elsewhere"_s},
                                           TildeCase{"prefix_sibling", u"/homeless/x"_s, u"/homeless/x"_s}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RuleStoreTest, DestinationsFollowTheSource)
{
    const SortRule images = rules().rules().at(0);
    // Without a custom destination the folder is the source plus the rule's name.
    EXPECT_EQ(rules().displayDestination(images), u"~/Desktop/Images"_s);
    rules().setSource(home() + u"/Downloads"_s);
    // The same rule value now gives another folder: the destination is worked out on each call and
    // not kept in the rule.
    EXPECT_EQ(rules().destination(images), home() + u"/Downloads/Images"_s);
    EXPECT_EQ(rules().displayDestination(images), u"~/Downloads/Images"_s);
    // Replaces the source part of the text shown to the user.
    rules().sourceDisplayOverride = u"Somewhere"_s;
    EXPECT_EQ(rules().displayDestination(images), u"Somewhere/Images"_s);

    SortRule custom = images;
    custom.customDestination = u"~/Pictures/../Photos/"_s;
    EXPECT_EQ(rules().destination(custom), home() + u"/Photos"_s);
    // The path used for moving is tidied, but the user is shown the text as it was stored.
    EXPECT_EQ(rules().displayDestination(custom), u"~/Pictures/../Photos/"_s);
}

// A rule's name is its folder's name: one that leads out of the source folder would move files
// anywhere, so it is refused when typed and ignored when it comes from a hand-edited file.
TEST_F(RuleStoreTest, NamesThatLeaveTheSourceFolderAreRefused)
{
    const QUuid id = rules().rules().at(0).id;
    // Besides the empty name these are the two special folder names and two names with a slash,
    // which would reach another folder. After each refusal the old name must still be there.
    for (const QString &bad : {QString(), u"."_s, u".."_s, u"../Elsewhere"_s, u"a/b"_s}) {
        EXPECT_EQ(rules().rename(id, bad), RuleStore::folderNameRefusal()) << bad.toStdString();
        EXPECT_EQ(rules().rule(id)->name, u"Images"_s);
    }
    EXPECT_EQ(rules().rename(id, u" Pictures "_s), std::nullopt);
    // The spaces around the name are kept, not trimmed.
    EXPECT_EQ(rules().rule(id)->name, u" Pictures "_s);

    SortRule escaping = rules().rules().at(0);
    // Set directly on a copy, which goes round the check in rename(), as a name from a file would.
    // destination() therefore needs its own check.
    escaping.name = u".."_s;
    EXPECT_EQ(rules().destination(escaping), std::nullopt);
}

// A rule's own destination is absolute, in the home folder ("~"), or inside the source folder:
// a relative one is taken from the source folder component by component, never from the working
// folder, and refused where it leads out of it, by ".." or through a symbolic link.
struct DestinationCase
{
    const char *name;
    QString stored;
    // Says which folder rest is added to. With Root, rest is the whole path; with Refused it is
    // not used and no destination is expected.
    enum Base { Source, Home, Root, Refused } base;
    QString rest; // after the base folder
};

class RuleStoreDestination : public RuleStoreTest, public ::testing::WithParamInterface<DestinationCase>
{
};

TEST_P(RuleStoreDestination, LandsInsideOrIsRefused)
{
    const QByteArray desktopPath = QFile::encodeName(desktop());
    // The two folders that the links lead to are made first, so that those links resolve when the
    // destination is checked.
    QDir().mkpath(home() + u"/Elsewhere"_s);
    QDir().mkpath(desktop() + u"/Real"_s);
    // A relative target is read from the folder holding the link, so "../Elsewhere" means the
    // folder beside the Desktop.
    ASSERT_EQ(::symlink("../Elsewhere", (desktopPath + "/out").constData()), 0);    // leads out of the Desktop
    ASSERT_EQ(::symlink("Real", (desktopPath + "/inner").constData()), 0);          // stays inside it
    ASSERT_EQ(::symlink("/nowhere/at/all", (desktopPath + "/dead").constData()), 0); // leads nowhere
    SortRule rule = rules().rules().at(0);
    rule.customDestination = GetParam().stored;

    // Called on the spot, because the expected paths depend on folders known only while the test
    // runs.
    const auto expected = [&]() -> std::optional<QString> {
        switch (GetParam().base) {
        case DestinationCase::Source:
            return desktop() + GetParam().rest;
        case DestinationCase::Home:
            return home() + GetParam().rest;
        case DestinationCase::Root:
            return GetParam().rest;
        case DestinationCase::Refused:
            break;
        }
        return std::nullopt;
    }();
    EXPECT_EQ(rules().destination(rule), expected);
    // The stored text is shown even where the destination is refused, so the user can see what to
    // correct.
    EXPECT_EQ(rules().displayDestination(rule), GetParam().stored);
}

// In "a/../../x" the first ".." cancels "a" and the second one leaves the source, so it is
// refused, while "a/../images" comes back inside although "a" does not exist. A link is judged by
// where it leads, but an accepted path keeps the link's name: "inner/x" does not become "Real/x".
// A dead link is refused, since its target is not inside the source. Absolute and "~" paths may
// lie outside the source, as they name their place openly.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleStoreDestination,
    ::testing::Values(DestinationCase{"plain_name", u"images"_s, DestinationCase::Source, u"/images"_s},
                      DestinationCase{"dot_slash", u"./images"_s, DestinationCase::Source, u"/images"_s},
                      DestinationCase{"deeper_with_slashes", u"Sorted//images/"_s, DestinationCase::Source, u"/Sorted/images"_s},
                      DestinationCase{"dot_dot_back_inside", u"a/../images"_s, DestinationCase::Source, u"/images"_s},
                      DestinationCase{"the_source_itself", u"."_s, DestinationCase::Source, QString()},
                      DestinationCase{"dot_dot_out", u"../x"_s, DestinationCase::Refused, {}},
                      DestinationCase{"dot_dot_out_after_a_folder", u"a/../../x"_s, DestinationCase::Refused, {}},
                      DestinationCase{"escaped_images", u"../escaped-images"_s, DestinationCase::Refused, {}},
                      DestinationCase{"home_relative", u"~/x"_s, DestinationCase::Home, u"/x"_s},
                      DestinationCase{"home_itself", u"~"_s, DestinationCase::Home, QString()},
                      DestinationCase{"absolute", u"/srv/shared/images/../x"_s, DestinationCase::Root, u"/srv/shared/x"_s},
                      DestinationCase{"link_leading_out", u"out/x"_s, DestinationCase::Refused, {}},
                      DestinationCase{"link_leading_out_itself", u"out"_s, DestinationCase::Refused, {}},
                      DestinationCase{"link_leading_nowhere", u"dead/x"_s, DestinationCase::Refused, {}},
                      DestinationCase{"link_staying_inside", u"inner/x"_s, DestinationCase::Source, u"/inner/x"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RuleStoreTest, RestoringTheDefaultsGivesNewIdsEachTime)
{
    rules().addRule();
    rules().restoreDefaults();
    // A copy of the list, kept for comparison because the second restore replaces the store's own.
    const QList<SortRule> first = rules().rules();
    rules().restoreDefaults();
    ASSERT_EQ(names(first), names(SortRule::defaults()));
    for (qsizetype i = 0; i < 3; ++i) {
        // Restored rules differ from the built-in ids as well as from those of the next restore,
        // so an id held from before does not point to a restored rule.
        EXPECT_NE(first.at(i).id, SortRule::defaults().at(i).id);
        EXPECT_NE(first.at(i).id, rules().rules().at(i).id);
    }
}

} // namespace
