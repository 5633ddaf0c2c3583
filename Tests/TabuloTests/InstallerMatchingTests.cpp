/*
 * Checks how an installer's file name is tied to an installed app: both names are reduced to a
 * key, the keys must be equal, and the app must not have been added before the installer was made.
 * The key cases fix the normalising rules, which differ for installers and apps. The other tests
 * use real files, because the time comparison rests on the birth times that the file system
 * records. Tables are either built by hand, to control the time exactly, or read from desktop
 * entries.
 */
#include "TabuloTestFolder.h"

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct KeyCase
{
    // Becomes the end of the test's name, so it must be unique and use just letters, digits and
    // underscores.
    const char *name;
    QString text;
    // Turns on the dropping of numbers and stop words; an app's name keeps both.
    bool isInstaller;
    QString expected;
};
class MatchKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MatchKey, NormalisesNames)
{
    EXPECT_EQ(InstallerMatcher::matchKey(GetParam().text, GetParam().isInstaller), GetParam().expected);
}

// In "PhotoTool-4.35.131-macOS" the version and the platform word fall away and "phototool" is
// left. "64-bit" splits into a number, which goes, and "bit", which stays, while "64bit" is
// dropped whole. "v2" and "b1234" count as versions, but "v", "vb" and "v2beta" do not, which
// gives "zedvvbv2beta". A name made up of stop words gives an empty key.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchKey,
    ::testing::Values(KeyCase{"versioned_installer", u"PhotoTool-4.35.131-macOS"_s, true, u"phototool"_s},
                      KeyCase{"spaced_app", u"Photo Tool"_s, false, u"phototool"_s},
                      KeyCase{"stop_words", u"PTool-darwin-universal"_s, true, u"ptool"_s},
                      KeyCase{"app_keeps_stop_words", u"Install Something"_s, false, u"installsomething"_s},
                      KeyCase{"app_keeps_numbers", u"Tool 2"_s, false, u"tool2"_s},
                      KeyCase{"installer_drops_numbers", u"Tool 2"_s, true, u"tool"_s},
                      KeyCase{"split_64_bit", u"Foo 64-bit"_s, true, u"foobit"_s},
                      KeyCase{"joined_64bit", u"Foo 64bit"_s, true, u"foo"_s},
                      KeyCase{"only_stop_words", u"Setup"_s, true, QString()},
                      KeyCase{"short", u"Qi 1.21"_s, true, u"qi"_s},
                      KeyCase{"version_words", u"Zed v2 b1234 v vb v2beta"_s, true, u"zedvvbv2beta"_s},
                      KeyCase{"any_script", u"Ünïcode Tool 3"_s, true, u"ünïcodetool"_s},
                      KeyCase{"deb_name", u"firefox_120.0_amd64"_s, true, u"firefox"_s},
                      KeyCase{"fraction_is_a_number", u"Half ½"_s, true, u"half"_s}),
    [](const auto &info) { return std::string(info.param.name); });

class InstallerMatchTest : public TabuloTestFolder
{
protected:
    // Returns the file's creation time in nanoseconds since the epoch, the unit in which app
    // tables hold their times. The file must exist before the call.
    static qint64 birth(const QByteArray &path)
    {
        struct statx stx {};
        EXPECT_EQ(::statx(AT_FDCWD, path.constData(), 0, STATX_BTIME, &stx), 0);
        // Seconds are scaled up before the nanoseconds are added: 2 s and 5 ns give 2000000005.
        return qint64(stx.stx_btime.tv_sec) * 1000000000LL + stx.stx_btime.tv_nsec;
    }
};

TEST_F(InstallerMatchTest, MatchesOnlyAnAppAddedNoEarlierThanTheInstallerWasMade)
{
    const QByteArray installer = desk("Photo Tool 120.0.dmg");
    write(installer);
    const qint64 made = birth(installer);
    // Makes a table with one app whose key fits the installer, so that the time alone decides the
    // result.
    const auto table = [](qint64 added) {
        return InstallerMatcher::AppTable{{u"phototool"_s, {u"PhotoTool"_s, added}}};
    };
    // An equal time still counts as a match, whereas one nanosecond earlier, tested below, does
    // not.
    EXPECT_EQ(InstallerMatcher::installedApp(installer, table(made)), u"PhotoTool"_s);
    EXPECT_EQ(InstallerMatcher::installedApp(installer, table(made + 1000)), u"PhotoTool"_s);
    EXPECT_EQ(InstallerMatcher::installedApp(installer, table(made - 1)), std::nullopt);

    // Exact keys only, and never a key under three characters.
    const QByteArray other = desk("PTool-darwin-universal.dmg");
    write(other);
    EXPECT_EQ(InstallerMatcher::installedApp(other, table(made + 1000)), std::nullopt);
    const QByteArray qi = desk("Qi 1.21.pkg");
    write(qi);
    // The table holds the very key "qi", but two characters are too few to trust a match.
    EXPECT_EQ(InstallerMatcher::installedApp(qi, {{u"qi"_s, {u"Qi"_s, made + 1000}}}), std::nullopt);

    // A package's own name stands in for its file name.
    EXPECT_EQ(InstallerMatcher::installedApp(other, table(made + 10000000000LL), u"photo-tool"_s), u"PhotoTool"_s);
}

TEST_F(InstallerMatchTest, AppTableReadsApplicationEntriesOneLevelDeep)
{
    installApp(u"org.example.PhotoTool"_s, u"Photo Tool"_s);
    installApp(u"qi"_s, u"Qi"_s);
    // An entry of type Link is not an application. The entries written below are left out for
    // other reasons: marked hidden, a leading dot, a capital suffix, and a place in a subfolder.
    installApp(u"website"_s, u"Web Site"_s, u"Link"_s);
    write(QFile::encodeName(appFolder()) + "/gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    write(QFile::encodeName(appFolder()) + "/.secret.desktop", "[Desktop Entry]\nType=Application\nName=Secret\n");
    write(QFile::encodeName(appFolder()) + "/Shout.DESKTOP", "[Desktop Entry]\nType=Application\nName=Shout\n");
    write(QFile::encodeName(appFolder()) + "/sub/deep.desktop", "[Desktop Entry]\nType=Application\nName=Deep\n");

    // The second folder does not exist; it adds nothing and does not spoil the result from the
    // first.
    const auto table = InstallerMatcher::installedApps({appFolder(), root() + u"/missing"_s});
    QStringList keys = table.keys();
    keys.sort();
    // One app gives two keys, one from its entry's file name and one from its Name. The app Qi
    // gives none, as its key is too short.
    EXPECT_EQ(keys, (QStringList{u"orgexamplephototool"_s, u"phototool"_s}));
    EXPECT_EQ(table.value(u"phototool"_s).name, u"Photo Tool"_s);
}

TEST_F(InstallerMatchTest, TheLaterAddedAppWinsAKeyAndTheFirstFolderWinsATie)
{
    const QString second = root() + u"/more-applications"_s;
    installApp(u"foo"_s, u"Foo"_s);
    write(QFile::encodeName(second) + "/foo.desktop", "[Desktop Entry]\nType=Application\nName=Foo Two\n");
    const qint64 first = birth(QFile::encodeName(appFolder()) + "/foo.desktop");
    const qint64 later = birth(QFile::encodeName(second) + "/foo.desktop");
    const auto table = InstallerMatcher::installedApps({appFolder(), second});
    // The two files may get the same birth time if the file system's clock is coarse, so the
    // expected winner is worked out from the times actually recorded. On a tie the first folder's
    // app stays.
    EXPECT_EQ(table.value(u"foo"_s).name, later > first ? u"Foo Two"_s : u"Foo"_s);
    EXPECT_EQ(table.value(u"foo"_s).addedNs, std::max(first, later));
}

} // namespace
