/*
 * Builds the panel's sentences from the caller's numbers and switches and from the app tables,
 * keeping no state between calls. The notes on AI apps and terminals name a few apps outright and
 * get the number of others by subtraction. The names in such a sentence and the number subtracted
 * must therefore change together.
 */
#include "PanelTexts.h"

#include "HostApps.h"
#include "QuilloStats.h"
#include "Targets.h"

#include <QStringList>

QString PanelTexts::targetsSummary(bool aiApps, bool aiSites, bool terminals, bool editors)
{
    QStringList parts;
    if (aiApps)
        parts << QStringLiteral("ChatGPT") << QStringLiteral("Claude");
    if (aiSites)
        parts << QStringLiteral("AI sites");
    if (terminals)
        parts << QStringLiteral("terminals");
    if (editors)
        parts << QStringLiteral("code editors");
    if (parts.isEmpty())
        return QStringLiteral("No apps chosen in Settings");
    if (parts.size() == 1)
        return QStringLiteral("Into ") + parts.front();
    // The last part is taken out so that the commas join only the rest: AI apps and terminals give
    // "Into ChatGPT, Claude and terminals".
    const QString last = parts.takeLast();
    return QStringLiteral("Into ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString PanelTexts::todayLine(int secrets, int pastes)
{
    // Zero and negative counts both read as nothing masked, whatever the number of pastes.
    if (secrets <= 0)
        return QStringLiteral("Nothing masked today");
    return QStringLiteral("Masked ") + QString::number(secrets) + QLatin1Char(' ') + secretsUnit(secrets)
        + QStringLiteral(" in ") + QString::number(pastes) + (pastes == 1 ? QStringLiteral(" paste") : QStringLiteral(" pastes"))
        + QStringLiteral(" today");
}

QString PanelTexts::emptyTitle(int secrets)
{
    if (secrets == 0)
        return QStringLiteral("Nothing masked today");
    return QStringLiteral("Masked ") + QString::number(secrets) + QStringLiteral(" today");
}

QString PanelTexts::secretsUnit(qint64 count)
{
    return count == 1 ? QStringLiteral("secret") : QStringLiteral("secrets");
}

ShareCardContent PanelTexts::weekly(QuilloStats *stats)
{
    // Without statistics the card is default-built, so the caller needs no null check.
    if (!stats)
        return {};
    return ShareCardContent::weekly(*stats, &PanelTexts::secretsUnit, QStringLiteral("masked"));
}

// The tables hold an app under each of its ids, so apps are counted by the name they show.
QString PanelTexts::aiAppsNote()
{
    // Nine apps are named in the text, so 30 distinct names would give "21 more".
    return QStringLiteral("ChatGPT, Claude, Codex, Perplexity, Gemini, Copilot, DeepSeek, LM Studio, Msty and ")
        + QString::number(Targets::distinctNames(Targets::aiApps()) - 9) + QStringLiteral(" more.");
}

QString PanelTexts::aiSitesNote()
{
    const QStringList &hosts = Targets::aiHosts();
    // Needs at least four hosts in the table, and their order decides which three are named.
    return hosts[0] + QStringLiteral(", ") + hosts[2] + QStringLiteral(", ") + hosts[3] + QStringLiteral(" and ")
        + QString::number(8) + QStringLiteral(" more, in Chrome, Firefox, Brave, Edge, Vivaldi and Opera. Other pages are left alone.");
}

QString PanelTexts::terminalsNote()
{
    // Four terminals are named here, hence the 4 subtracted from the distinct names.
    return QStringLiteral("Where Claude Code, Codex and Gemini CLI run: GNOME Terminal, Konsole, Ghostty, Warp and ")
        + QString::number(Targets::distinctNames(HostApps::terminals()) - 4)
        + QStringLiteral(" more. A single token pasted on its own, as at a login prompt, goes through.");
}

QString PanelTexts::editorsNote()
{
    return QStringLiteral("VS Code, Cursor, Windsurf and Zed. Off by default, because Veilo can't tell their AI chat from your files.");
}
