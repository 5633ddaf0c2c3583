/*
 * Covers starting the app at login on two levels: the autostart entry on disk and the switch that
 * shows its state. The entry tests write real files into a temporary config folder and read them
 * back, while the switch tests use a fake item that can refuse. A change reports its failure as an
 * optional value, so an empty result means success.
 */
#include "FakeLoginItem.h"
#include "LoginItem.h"
#include "LoginItemSwitch.h"
#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(XdgAutostartLoginItemTest, WritesAndRemovesTheAutostartEntry)
{
    QTemporaryDir config;
    XdgAutostartLoginItem item(config.path(), QStringLiteral("org.quillo.quillo"), QStringLiteral("Quillo"),
                               QStringLiteral("/bin/true"));
    EXPECT_FALSE(item.isEnabled());
    ASSERT_FALSE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    // Opened by its spelled-out path rather than entryPath(), which fixes the folder and file name
    // the desktop will look for.
    QFile entry(config.filePath(QStringLiteral("autostart/org.quillo.quillo.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("Exec=\"/bin/true\"\n"));
    EXPECT_TRUE(text.contains("Name=Quillo\n"));
    entry.close();
    ASSERT_FALSE(item.setEnabled(false));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(entry.exists());
    EXPECT_FALSE(item.setEnabled(false)); // already off: nothing to do, no failure
}

TEST(XdgAutostartLoginItemTest, AnEntryTheDesktopSwitchedOffReadsAsOff)
{
    QTemporaryDir config;
    XdgAutostartLoginItem item(config.path(), QStringLiteral("org.quillo.quillo"), QStringLiteral("Quillo"),
                               QStringLiteral("/bin/true"));
    ASSERT_FALSE(item.setEnabled(true));
    QFile entry(item.entryPath());
    // Appending keeps the entry that was written and adds one key. The file still exists, so
    // isEnabled() has to read its content and cannot go by its presence.
    ASSERT_TRUE(entry.open(QIODevice::Append));
    entry.write("Hidden=true\n");
    entry.close();
    EXPECT_FALSE(item.isEnabled());
}

TEST(XdgAutostartLoginItemTest, ExecIsQuotedSoAPathCannotAddArguments)
{
    QTemporaryDir config;
    const QString odd = config.filePath(QStringLiteral("my \"apps\" $HOME %f"));
    QFile program(odd);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    XdgAutostartLoginItem item(config.path(), QStringLiteral("org.quillo.quillo"), QStringLiteral("Quillo"), odd);
    ASSERT_FALSE(item.setEnabled(true));
    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // Inside the quotes, a quote and a dollar sign get a backslash and a percent sign is doubled.
    // Without that, the inner quote would end the argument early and %f would count as a field
    // code.
    EXPECT_TRUE(entry.readAll().contains(R"(my \"apps\" \$HOME %%f")"));
}

TEST(XdgAutostartLoginItemTest, AnUnwritableFolderFails)
{
    QTemporaryDir config;
    // The file takes the name the folder needs, so creating the folder fails even for root, whom
    // permission bits would not stop.
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    XdgAutostartLoginItem item(config.path(), QStringLiteral("org.quillo.quillo"), QStringLiteral("Quillo"),
                               QStringLiteral("/bin/true"));
    EXPECT_TRUE(item.setEnabled(true).has_value());
    EXPECT_FALSE(item.isEnabled());
}

TEST(LoginItemSwitchTest, ARefusedChangeShowsTheRealStateAndTheErrorStaysUntilASuccess)
{
    FakeLoginItem item;
    LoginItemSwitch toggle(item, QStringLiteral("Quillo"));
    EXPECT_FALSE(toggle.enabled());

    item.refuse = true;
    toggle.setEnabled(true);
    // The refused request asked for true, so false here shows that the switch reports the item's
    // state and not the wish.
    EXPECT_FALSE(toggle.enabled());
    EXPECT_EQ(toggle.error(),
              QStringLiteral("Couldn't change this. Check that Quillo can write to your autostart folder and try again."));
    EXPECT_EQ(item.calls, 1); // the read-back is not a second change

    item.refuse = false;
    toggle.setEnabled(true);
    EXPECT_TRUE(toggle.enabled());
    EXPECT_TRUE(toggle.error().isEmpty());
}

TEST(LoginItemSwitchTest, ReloadReadsTheSystemAndClearsTheError)
{
    FakeLoginItem item;
    LoginItemSwitch toggle(item, QStringLiteral("Quillo"));
    item.refuse = true;
    toggle.setEnabled(true);
    // Set on the fake directly, past the switch, so reload() has to fetch it. The error of the
    // refused change must go too, though no change has succeeded since.
    item.enabled = true; // changed elsewhere
    toggle.reload();
    EXPECT_TRUE(toggle.enabled());
    EXPECT_TRUE(toggle.error().isEmpty());
}

} // namespace
