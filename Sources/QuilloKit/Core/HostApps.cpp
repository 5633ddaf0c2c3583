/*
 * Gives the display names of known terminals, code editors and AI chat apps, each group in a table
 * of its own keyed by app id. kind() sorts an id by looking it up in the first two tables; the AI
 * apps have no part in that and are found through aiApps() alone. Lookups compare the whole id and
 * its case, unlike the prefixes of CallApps, so one app often needs several rows.
 */
#include "HostApps.h"

// Several ids may lead to one name: "xterm", "debian-xterm" and "XTerm" all give "XTerm". A name
// therefore does not lead back to a single id, and the number of rows is not the number of apps.
const QHash<QString, QString> &HostApps::terminals()
{
    // Keys have to be unique within the table: QHash keeps one value per key, so a second row with
    // the same id would replace the first one's name without any notice.
    static const QHash<QString, QString> table{
        {QStringLiteral("com.apple.Terminal"), QStringLiteral("Terminal")},
        {QStringLiteral("com.googlecode.iterm2"), QStringLiteral("iTerm2")},
        {QStringLiteral("com.mitchellh.ghostty"), QStringLiteral("Ghostty")},
        {QStringLiteral("dev.warp.Warp-Stable"), QStringLiteral("Warp")},
        {QStringLiteral("com.github.wez.wezterm"), QStringLiteral("WezTerm")},
        {QStringLiteral("net.kovidgoyal.kitty"), QStringLiteral("kitty")},
        {QStringLiteral("org.alacritty"), QStringLiteral("Alacritty")},
        {QStringLiteral("co.zeit.hyper"), QStringLiteral("Hyper")},
        {QStringLiteral("org.tabby"), QStringLiteral("Tabby")},
        {QStringLiteral("dev.commandline.waveterm"), QStringLiteral("Wave")},
        {QStringLiteral("com.raphaelamorim.rio"), QStringLiteral("Rio")},
        // The same apps as this desktop names them.
        {QStringLiteral("org.wezfurlong.wezterm"), QStringLiteral("WezTerm")},
        {QStringLiteral("kitty"), QStringLiteral("kitty")},
        {QStringLiteral("Alacritty"), QStringLiteral("Alacritty")},
        {QStringLiteral("dev.warp.Warp"), QStringLiteral("Warp")},
        {QStringLiteral("tabby"), QStringLiteral("Tabby")},
        {QStringLiteral("hyper"), QStringLiteral("Hyper")},
        {QStringLiteral("rio"), QStringLiteral("Rio")},
        // Terminals native to Linux desktops.
        {QStringLiteral("org.gnome.Terminal"), QStringLiteral("GNOME Terminal")},
        {QStringLiteral("org.gnome.Console"), QStringLiteral("Console")},
        {QStringLiteral("org.gnome.Ptyxis"), QStringLiteral("Ptyxis")},
        {QStringLiteral("org.kde.konsole"), QStringLiteral("Konsole")},
        {QStringLiteral("org.kde.yakuake"), QStringLiteral("Yakuake")},
        {QStringLiteral("xterm"), QStringLiteral("XTerm")},
        {QStringLiteral("debian-xterm"), QStringLiteral("XTerm")},
        {QStringLiteral("XTerm"), QStringLiteral("XTerm")},
        {QStringLiteral("uxterm"), QStringLiteral("UXTerm")},
        {QStringLiteral("xfce4-terminal"), QStringLiteral("Xfce Terminal")},
        {QStringLiteral("Xfce4-terminal"), QStringLiteral("Xfce Terminal")},
        {QStringLiteral("com.gexperts.Tilix"), QStringLiteral("Tilix")},
        {QStringLiteral("foot"), QStringLiteral("foot")},
        {QStringLiteral("org.codeberg.dnkl.foot"), QStringLiteral("foot")},
        {QStringLiteral("terminator"), QStringLiteral("Terminator")},
        {QStringLiteral("lxterminal"), QStringLiteral("LXTerminal")},
        {QStringLiteral("mate-terminal"), QStringLiteral("MATE Terminal")},
        {QStringLiteral("qterminal"), QStringLiteral("QTerminal")},
    };
    // The table lives until the program ends, so callers may keep the reference. Looking up a
    // missing id with value() gives an empty string; contains() tells whether the id is known.
    return table;
}

// An id added here also makes kind() answer Editor, unless terminals() has it too. The
// reverse-domain ids and the short names are equal keys: "com.microsoft.VSCode",
// "com.visualstudio.code", "code" and "Code" all give "VS Code", while "CODE" would find nothing.
const QHash<QString, QString> &HostApps::editors()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("com.microsoft.VSCode"), QStringLiteral("VS Code")},
        {QStringLiteral("com.todesktop.230313mt0"), QStringLiteral("Cursor")},
        {QStringLiteral("com.exafunction.windsurf"), QStringLiteral("Windsurf")},
        {QStringLiteral("dev.zed.Zed"), QStringLiteral("Zed")},
        // The same apps as this desktop names them.
        {QStringLiteral("code"), QStringLiteral("VS Code")},
        {QStringLiteral("Code"), QStringLiteral("VS Code")},
        {QStringLiteral("com.visualstudio.code"), QStringLiteral("VS Code")},
        {QStringLiteral("cursor"), QStringLiteral("Cursor")},
        {QStringLiteral("Cursor"), QStringLiteral("Cursor")},
        {QStringLiteral("windsurf"), QStringLiteral("Windsurf")},
        {QStringLiteral("Windsurf"), QStringLiteral("Windsurf")},
        {QStringLiteral("zed"), QStringLiteral("Zed")},
    };
    return table;
}

// Rows added here do not change what kind() answers: "jan" has a name in this table, yet kind()
// returns no value for it. Keys are taken as they come, spaces included, so "LM Studio" stands
// beside "lm-studio" and the reverse-domain id of the same app.
const QHash<QString, QString> &HostApps::aiApps()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("com.openai.chat"), QStringLiteral("ChatGPT")},
        {QStringLiteral("com.anthropic.claudefordesktop"), QStringLiteral("Claude")},
        {QStringLiteral("com.openai.codex"), QStringLiteral("Codex")},
        {QStringLiteral("ai.perplexity.mac"), QStringLiteral("Perplexity")},
        {QStringLiteral("com.google.GeminiMacOS"), QStringLiteral("Gemini")},
        {QStringLiteral("com.microsoft.copilot-mac"), QStringLiteral("Copilot")},
        {QStringLiteral("com.deepseek.chat"), QStringLiteral("DeepSeek")},
        {QStringLiteral("app.msty.app"), QStringLiteral("Msty")},
        {QStringLiteral("ai.elementlabs.lmstudio"), QStringLiteral("LM Studio")},
        {QStringLiteral("com.electron.ollama"), QStringLiteral("Ollama")},
        {QStringLiteral("ai.x.grok"), QStringLiteral("Grok")},
        {QStringLiteral("com.mistral.lechat"), QStringLiteral("Le Chat")},
        {QStringLiteral("com.poe.poe-desktop"), QStringLiteral("Poe")},
        {QStringLiteral("jan.ai.app"), QStringLiteral("Jan")},
        // The same apps as this desktop names them.
        {QStringLiteral("claude-desktop"), QStringLiteral("Claude")},
        {QStringLiteral("Claude"), QStringLiteral("Claude")},
        {QStringLiteral("msty"), QStringLiteral("Msty")},
        {QStringLiteral("Msty"), QStringLiteral("Msty")},
        {QStringLiteral("lm-studio"), QStringLiteral("LM Studio")},
        {QStringLiteral("LM Studio"), QStringLiteral("LM Studio")},
        {QStringLiteral("jan"), QStringLiteral("Jan")},
        {QStringLiteral("Jan"), QStringLiteral("Jan")},
        // AI chat apps native to Linux desktops.
        {QStringLiteral("com.jeffser.Alpaca"), QStringLiteral("Alpaca")},
        {QStringLiteral("io.gpt4all.gpt4all"), QStringLiteral("GPT4All")},
        {QStringLiteral("gpt4all"), QStringLiteral("GPT4All")},
        {QStringLiteral("io.github.qwersyk.Newelle"), QStringLiteral("Newelle")},
    };
    return table;
}

// No id, an empty id and an id in neither table all give no value, so a caller that must tell them
// apart has to look at `appId` itself. "kitty" gives Terminal and "code" gives Editor.
std::optional<HostApps::Kind> HostApps::kind(const std::optional<QString> &appId)
{
    if (!appId)
        return std::nullopt;
    // Terminals first: an id in both tables counts as a terminal.
    if (terminals().contains(*appId))
        return Kind::Terminal;
    // Reached only by ids that are not terminals, so the order of the two tests settles an id that
    // both tables hold.
    if (editors().contains(*appId))
        return Kind::Editor;
    // AI chat apps end here as well, along with ids that no table knows.
    return std::nullopt;
}
