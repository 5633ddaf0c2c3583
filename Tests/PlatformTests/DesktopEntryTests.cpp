/*
 * Checks how desktop entry text becomes keys and values, and how an Exec line is split into a
 * program and its arguments. The parsing tests use literal text or a temporary file; the Exec
 * tests need neither and pass plain command lines.
 */
#include "DesktopEntry.h"
#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DesktopEntryTest, ReadsTheEntryGroupOnly)
{
    bool hasGroup = false;
    // The compiler halves the backslashes first, so the parser sees a\sb\nc\\d for Comment and
    // must yield "a b", a line break, then "c\d".
    const DesktopEntry entry = DesktopEntry::parse("# comment\n[Desktop Entry]\nType=Application\nName=Tabulo\n"
                                                   "Name[de]=Tabulo DE\nName=Second\nComment=a\\sb\\nc\\\\d\n"
                                                   "  Exec = /opt/tabulo %U  \n\n[Desktop Action New]\nExec=other\n",
                                                   &hasGroup);
    EXPECT_TRUE(hasGroup);
    EXPECT_TRUE(entry.isApplication());
    EXPECT_EQ(entry.value(u"Name"_s), u"Tabulo"_s) << "the first of a repeated key counts";
    EXPECT_EQ(entry.value(u"Name[de]"_s), u"Tabulo DE"_s);
    EXPECT_EQ(entry.value(u"Comment"_s), u"a b\nc\\d"_s);
    EXPECT_EQ(entry.value(u"Exec"_s), u"/opt/tabulo %U"_s) << "an action's keys are not the entry's";
}

TEST(DesktopEntryTest, AFileWithoutTheGroupIsNoEntry)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(u"notes.desktop"_s);
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name=x\n[Other]\nType=Application\n");
    // Closing writes out QFile's buffer; without it read() could find an empty file and the check
    // would pass for the wrong reason.
    file.close();
    EXPECT_FALSE(DesktopEntry::read(plain));
    EXPECT_FALSE(DesktopEntry::read(dir.filePath(u"missing.desktop"_s)));
}

TEST(DesktopEntryTest, TheProgramIsTheFirstWordWithQuotesUndone)
{
    EXPECT_EQ(DesktopEntry::program(u"/usr/bin/pristo --hidden %U"_s), u"/usr/bin/pristo"_s);
    EXPECT_EQ(DesktopEntry::program(u"  \"/home/me/My Apps/pristo\" %f"_s), u"/home/me/My Apps/pristo"_s);
    // Undone by the compiler, the text is "/opt/a \"b\"": an escaped quote belongs to the word and
    // does not end it.
    EXPECT_EQ(DesktopEntry::program(u"\"/opt/a \\\"b\\\"\""_s), u"/opt/a \"b\""_s);
    EXPECT_EQ(DesktopEntry::program(u""_s), QString());
}

TEST(DesktopEntryTest, ArgumentsDropFieldCodesAndKeepQuotedWords)
{
    EXPECT_EQ(DesktopEntry::arguments(u"gnome-control-center sound"_s), QStringList{u"sound"_s});
    EXPECT_EQ(DesktopEntry::arguments(u"app --name \"two words\" %U --rate=50%% %i"_s),
              (QStringList{u"--name"_s, u"two words"_s, u"--rate=50%"_s}));
    // A quoted empty word stays an argument, whereas a lone field code above leaves no empty one
    // behind.
    EXPECT_EQ(DesktopEntry::arguments(u"app \"\" x"_s), (QStringList{QString(), u"x"_s}));
    EXPECT_EQ(DesktopEntry::arguments(u"app"_s), QStringList{});
}

} // namespace
