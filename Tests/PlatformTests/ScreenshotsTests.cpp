/*
 * Checks how LinuxScreenshots finds screenshot folders and decides whether a file is a screenshot.
 * Folders are gathered from the app's own settings and the config files of other programs, which
 * the tests write under fake paths. A file counts by any one of three signs: its name, the
 * Software text inside a PNG, or a marker kept as a file attribute. The last test also covers the
 * identity and creation time read from the file system.
 */
#include "FakePaths.h"
#include "FakeSettingsStore.h"
#include "FileAttributes.h"
#include "LinuxScreenshots.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Makes the parent folders first, since the config files lie in folders that do not exist yet. The
// file is flushed and closed when the function returns, so callers can read it at once.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
}

TEST(LinuxScreenshots, FoldersComeFromOurSettingsTheProgramsAndPictures)
{
    FakePaths paths;
    FakeSettingsStores settings;
    const QString home = paths.userFolder(Paths::UserFolder::Home);
    // "~" stands for the home folder, and the relative path must not turn up in the result.
    settings.open(QStringLiteral("org.quillo.screenshots"))
        ->setValue(QStringLiteral("Folders"), QJsonArray{QStringLiteral("~/Shots"), QStringLiteral("relative/ignored")});
    // The key counts under its own [ImageSave] group. Its value is a URL, so "%20" has to come out
    // as a space.
    writeFile(paths.configHome() + QStringLiteral("/spectaclerc"),
              "[General]\nother=1\n[ImageSave]\nimageSaveLocation=file://" + QFile::encodeName(home) + "/Spectacle%20Shots/\n");
    writeFile(paths.configHome() + QStringLiteral("/flameshot/flameshot.ini"), "[General]\nsavePath=$HOME/Flame\n");
    // This names the folder already given by the settings, written another way; the list below
    // holds it once.
    writeFile(paths.configHome() + QStringLiteral("/xfce4/xfce4-screenshooter"), "screenshot_dir=file://" + QFile::encodeName(home) + "/Shots\n");

    const LinuxScreenshots screenshots(settings, paths, QStringLiteral("org.quillo"), {});
    const QString pictures = paths.userFolder(Paths::UserFolder::Pictures);
    // The order matters too: our settings first, then the programs' folders, then
    // Pictures/Screenshots and Pictures itself as the places that need no configuration.
    EXPECT_EQ(screenshots.folders(), (QStringList{home + QStringLiteral("/Shots"), home + QStringLiteral("/Spectacle Shots"),
                                                 home + QStringLiteral("/Flame"), pictures + QStringLiteral("/Screenshots"), pictures}));
}

struct NameCase
{
    const char *name;
    const char *fileName;
    bool screenshot;
};
class ScreenshotNames : public ::testing::TestWithParam<NameCase> {};
TEST_P(ScreenshotNames, AreToldByTheProgramsPatterns)
{
    EXPECT_EQ(LinuxScreenshots::hasScreenshotName(QString::fromUtf8(GetParam().fileName)), GetParam().screenshot);
}
// The false cases are near misses: the photo has the same date and time digits as Spectacle's name
// but another prefix, and the GIF has GNOME's exact name with the wrong ending.
INSTANTIATE_TEST_SUITE_P(
    Programs, ScreenshotNames,
    ::testing::Values(NameCase{"gnome", "Screenshot from 2024-01-15 10-30-45.png", true},
                      NameCase{"gnome_newer", "Screenshot From 2024-01-15 10-30-45.png", true},
                      NameCase{"gnome_numbered", "Screenshot from 2024-01-15 10-30-45-2.png", true},
                      NameCase{"spectacle", "Screenshot_20240115_103045.png", true},
                      NameCase{"xfce", "Screenshot_2024-01-15_10-30-45.png", true},
                      NameCase{"flameshot", "2024-01-15_10-30.png", true},
                      NameCase{"flameshot_seconds", "2024-01-15_10-30-45_1.png", true},
                      NameCase{"scrot", "2024-01-15-103045_1920x1080_scrot.png", true},
                      NameCase{"grim", "20240115_10h30m45s_grim.png", true},
                      NameCase{"holiday_photo", "IMG_20240115_103045.jpg", false},
                      NameCase{"our_own_name", "quarterly-budget-review.png", false},
                      NameCase{"gnome_but_gif", "Screenshot from 2024-01-15 10-30-45.gif", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LinuxScreenshots, APngWhoseSoftwareTextNamesAScreenshotProgramIsOne)
{
    QTemporaryDir dir(QStringLiteral(QUILLO_BINARY_DIR "/screenshots-XXXXXX"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto save = [&](const QString &name, const QString &software) {
        QImageWriter writer(dir.filePath(name), "png");
        // With no software given, the PNG is written without that text, which is the "plain.png"
        // case.
        if (!software.isEmpty())
            writer.setText(QStringLiteral("Software"), software);
        writer.write(image);
        return dir.filePath(name);
    };
    FakePaths paths;
    FakeSettingsStores settings;
    const LinuxScreenshots screenshots(settings, paths, QStringLiteral("org.quillo"), {});
    // GNOME names its shots in the user's language ("Bildschirmfoto vom ..."); its Software text says who made it.
    EXPECT_TRUE(screenshots.isScreenshot(save(QStringLiteral("Bildschirmfoto vom 2024-01-15 10-30-45.png"), QStringLiteral("gnome-screenshot"))));
    // The check mark lies outside Latin-1, so Qt stores the text in the PNG's international text
    // chunk instead of the plain one; both kinds must be read. The program's name is found
    // although more text follows it.
    EXPECT_TRUE(screenshots.isScreenshot(save(QStringLiteral("スクリーンショット.png"), QStringLiteral("gnome-screenshot ✓"))));
    EXPECT_FALSE(screenshots.isScreenshot(save(QStringLiteral("drawing.png"), QStringLiteral("GIMP 2.10"))));
    EXPECT_FALSE(screenshots.isScreenshot(save(QStringLiteral("plain.png"), {})));
    writeFile(dir.filePath(QStringLiteral("truncated.png")), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHD", 19));
    EXPECT_FALSE(screenshots.isScreenshot(dir.filePath(QStringLiteral("truncated.png"))));
}

TEST(LinuxScreenshots, MarkerIdentityAndBirthTimeComeFromTheFileSystem)
{
    // Attributes and birth times depend on the file system, so the files are made in the build
    // folder and not in the system's temporary one.
    QTemporaryDir dir(QStringLiteral(QUILLO_BINARY_DIR "/screenshots-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("notes.png"));
    writeFile(path, "x");
    FakePaths paths;
    FakeSettingsStores settings;
    LinuxScreenshots screenshots(settings, paths, QStringLiteral("org.quillo"), "user.org.quillo.labrio.original");

    EXPECT_FALSE(screenshots.marker(path));
    // Neither the name nor the content, a single "x", speaks for a screenshot, so the change to
    // true further down comes from the marker alone.
    EXPECT_FALSE(screenshots.isScreenshot(path));
    ASSERT_EQ(screenshots.setMarker(path, QStringLiteral("Screenshot from 2024-01-15 10-30-45.png")), Screenshots::MarkResult::Marked);
    EXPECT_EQ(screenshots.marker(path), QStringLiteral("Screenshot from 2024-01-15 10-30-45.png"));
    // Reads the attribute past the class under test, to show that the original name is stored as
    // it is under the name given to the constructor.
    EXPECT_EQ(FileAttributes::attribute(path, "user.org.quillo.labrio.original"), QByteArray("Screenshot from 2024-01-15 10-30-45.png"));
    EXPECT_TRUE(screenshots.isScreenshot(path));
    // A build whose tools mark no screenshots names no attribute: nothing is read or written.
    LinuxScreenshots unmarked(settings, paths, QStringLiteral("org.quillo"), {});
    EXPECT_FALSE(unmarked.marker(path));
    EXPECT_EQ(unmarked.setMarker(path, QStringLiteral("other.png")), Screenshots::MarkResult::Unsupported);
    // The first object still reads its own value, so the refused "other.png" left the file
    // untouched.
    EXPECT_EQ(screenshots.marker(path), QStringLiteral("Screenshot from 2024-01-15 10-30-45.png"));

    const auto before = screenshots.identity(path);
    ASSERT_TRUE(before);
    ASSERT_TRUE(QFile::rename(path, dir.filePath(QStringLiteral("renamed.png"))));
    // Identity belongs to the file and not to its path, so it follows a rename.
    EXPECT_EQ(screenshots.identity(dir.filePath(QStringLiteral("renamed.png"))), before);
    // The renamed file still exists and keeps its identity, so the new file at the old path must
    // get a different one.
    writeFile(path, "y");
    EXPECT_NE(screenshots.identity(path), before);

    const auto created = screenshots.created(path);
    ASSERT_TRUE(created);
    // The absolute difference allows for a small offset either way between the file's time and the
    // clock.
    EXPECT_LT(qAbs(created->secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_FALSE(screenshots.created(dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_FALSE(screenshots.identity(dir.filePath(QStringLiteral("missing.png"))));
}

}
