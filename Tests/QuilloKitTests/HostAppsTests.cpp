/*
 * Checks the tables that sort applications by id into terminals, editors and AI chat apps.
 * HostApps::kind() answers for the first two and gives nothing for other ids, so the tables must
 * not overlap. Ids are compared whole and with their case, which the rows test with near misses.
 */
#include "HostApps.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct KindCase
{
    const char *name;
    // Optional, because the application may be unknown. A missing id and an empty one are separate
    // rows and both must give no kind.
    std::optional<QString> id;
    // Empty stands for an application that is neither a terminal nor an editor, such as the
    // browser row.
    std::optional<HostApps::Kind> expected;
};

class HostAppsKindTable : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(HostAppsKindTable, MatchesWholeIdsExactly)
{
    EXPECT_EQ(HostApps::kind(GetParam().id), GetParam().expected);
}

// The near misses guard against looser matching: "com.apple.terminal" differs only in case,
// "com.microsoft.VSCode.insiders" extends an id, and "com.microsoft" is only the start of one.
// Linux programs appear under several forms of id, from "org.gnome.Terminal" to a bare "foot" or
// "XTerm", and each form needs its own entry.
INSTANTIATE_TEST_SUITE_P(Cases, HostAppsKindTable,
    ::testing::Values(KindCase{"none", std::nullopt, std::nullopt}, KindCase{"empty", QString(), std::nullopt},
                      KindCase{"apple_terminal", QStringLiteral("com.apple.Terminal"), HostApps::Kind::Terminal},
                      KindCase{"other_case", QStringLiteral("com.apple.terminal"), std::nullopt},
                      KindCase{"zed", QStringLiteral("dev.zed.Zed"), HostApps::Kind::Editor},
                      KindCase{"suffix", QStringLiteral("com.microsoft.VSCode.insiders"), std::nullopt},
                      KindCase{"prefix", QStringLiteral("com.microsoft"), std::nullopt},
                      KindCase{"gnome_terminal", QStringLiteral("org.gnome.Terminal"), HostApps::Kind::Terminal},
                      KindCase{"gnome_console", QStringLiteral("org.gnome.Console"), HostApps::Kind::Terminal},
                      KindCase{"konsole", QStringLiteral("org.kde.konsole"), HostApps::Kind::Terminal},
                      KindCase{"xterm_class", QStringLiteral("XTerm"), HostApps::Kind::Terminal},
                      KindCase{"xfce", QStringLiteral("xfce4-terminal"), HostApps::Kind::Terminal},
                      KindCase{"tilix", QStringLiteral("com.gexperts.Tilix"), HostApps::Kind::Terminal},
                      KindCase{"foot", QStringLiteral("foot"), HostApps::Kind::Terminal},
                      KindCase{"vscode_linux", QStringLiteral("code"), HostApps::Kind::Editor},
                      KindCase{"browser", QStringLiteral("org.mozilla.firefox"), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HostAppsTest, KeepsTheOriginalEntriesWithTheirNames)
{
    // Only the names are looked for here, whatever id they are stored under, and further terminals
    // may be added without changing this list.
    const QStringList terminalNames{QStringLiteral("Terminal"), QStringLiteral("iTerm2"), QStringLiteral("Ghostty"),
                                    QStringLiteral("Warp"), QStringLiteral("WezTerm"), QStringLiteral("kitty"),
                                    QStringLiteral("Alacritty"), QStringLiteral("Hyper"), QStringLiteral("Tabby"),
                                    QStringLiteral("Wave"), QStringLiteral("Rio")};
    for (const QString &name : terminalNames)
        EXPECT_TRUE(HostApps::terminals().values().contains(name)) << name.toStdString();
    // These lookups tie an id to its name. value() returns an empty string for an unknown key, so
    // a removed or misspelt id fails the comparison.
    EXPECT_EQ(HostApps::terminals().value(QStringLiteral("com.googlecode.iterm2")), QStringLiteral("iTerm2"));
    EXPECT_EQ(HostApps::editors().value(QStringLiteral("com.todesktop.230313mt0")), QStringLiteral("Cursor"));
    EXPECT_EQ(HostApps::editors().value(QStringLiteral("com.exafunction.windsurf")), QStringLiteral("Windsurf"));
    // No id is both a terminal and an editor.
    for (auto it = HostApps::editors().cbegin(); it != HostApps::editors().cend(); ++it)
        EXPECT_FALSE(HostApps::terminals().contains(it.key())) << it.key().toStdString();
}

TEST(HostAppsTest, AIAppsHoldTheOriginalIdsAndThoseOfLinux)
{
    // Bound by reference, so the loop below takes cbegin() and cend() from the same hash.
    const QHash<QString, QString> &apps = HostApps::aiApps();
    EXPECT_EQ(apps.value(QStringLiteral("com.openai.chat")), QStringLiteral("ChatGPT"));
    EXPECT_EQ(apps.value(QStringLiteral("com.anthropic.claudefordesktop")), QStringLiteral("Claude"));
    EXPECT_EQ(apps.value(QStringLiteral("ai.perplexity.mac")), QStringLiteral("Perplexity"));
    EXPECT_EQ(apps.value(QStringLiteral("com.google.GeminiMacOS")), QStringLiteral("Gemini"));
    // Several ids may carry one name: this one and the earlier "com.anthropic.claudefordesktop"
    // both give "Claude". A search by name would therefore not lead to a single id.
    EXPECT_EQ(apps.value(QStringLiteral("claude-desktop")), QStringLiteral("Claude"));
    EXPECT_EQ(apps.value(QStringLiteral("com.jeffser.Alpaca")), QStringLiteral("Alpaca"));
    // A chat app is neither a terminal nor an editor, whose copies are cleaned as terminal output.
    for (auto it = apps.cbegin(); it != apps.cend(); ++it)
        EXPECT_FALSE(HostApps::kind(it.key())) << it.key().toStdString();
}

} // namespace
