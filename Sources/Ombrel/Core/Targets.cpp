/*
 * Sorts app ids into the four target groups and works out which AI chat site a browser window
 * shows. The lookup tables are function-local statics, built at the first call and constant
 * afterwards, so the references handed out stay valid while the program runs. group() asks the
 * tables in a fixed order and the first hit decides. aiSite() goes by the page's host, through
 * isAIHost() and then siteName(), and turns to titleMatch() only for a page without a usable web
 * address.
 */
#include "Targets.h"

#include "HostApps.h"

#include <QStringView>

#include <utility>

const QHash<QString, QString> &Targets::aiApps()
{
    return HostApps::aiApps();
}

const QHash<QString, QString> &Targets::browsers()
{
    // Several ids may share one name, and distinctNames() relies on the spelling of that name
    // being the same in each row: the four Firefox ids count as one app. The lookup is by exact
    // key, which is why "google-chrome" and "Google-chrome" both need a row.
    static const QHash<QString, QString> table{
        {QStringLiteral("com.apple.Safari"), QStringLiteral("Safari")},
        {QStringLiteral("com.google.Chrome"), QStringLiteral("Chrome")},
        {QStringLiteral("company.thebrowser.Browser"), QStringLiteral("Arc")},
        {QStringLiteral("company.thebrowser.dia"), QStringLiteral("Dia")},
        {QStringLiteral("com.brave.Browser"), QStringLiteral("Brave")},
        {QStringLiteral("com.microsoft.edgemac"), QStringLiteral("Edge")},
        {QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox")},
        {QStringLiteral("com.vivaldi.Vivaldi"), QStringLiteral("Vivaldi")},
        {QStringLiteral("com.operasoftware.Opera"), QStringLiteral("Opera")},
        {QStringLiteral("com.openai.atlas"), QStringLiteral("ChatGPT Atlas")},
        {QStringLiteral("ai.perplexity.comet"), QStringLiteral("Comet")},
        {QStringLiteral("app.zen-browser.zen"), QStringLiteral("Zen")},
        {QStringLiteral("com.kagi.kagimacOS"), QStringLiteral("Orion")},
        // The same browsers as this desktop names them.
        {QStringLiteral("google-chrome"), QStringLiteral("Chrome")},
        {QStringLiteral("Google-chrome"), QStringLiteral("Chrome")},
        {QStringLiteral("firefox"), QStringLiteral("Firefox")},
        {QStringLiteral("firefox-esr"), QStringLiteral("Firefox")},
        {QStringLiteral("firefox_firefox"), QStringLiteral("Firefox")},
        {QStringLiteral("brave-browser"), QStringLiteral("Brave")},
        {QStringLiteral("Brave-browser"), QStringLiteral("Brave")},
        {QStringLiteral("microsoft-edge"), QStringLiteral("Edge")},
        {QStringLiteral("Microsoft-edge"), QStringLiteral("Edge")},
        {QStringLiteral("com.microsoft.Edge"), QStringLiteral("Edge")},
        {QStringLiteral("vivaldi-stable"), QStringLiteral("Vivaldi")},
        {QStringLiteral("Vivaldi-stable"), QStringLiteral("Vivaldi")},
        {QStringLiteral("opera"), QStringLiteral("Opera")},
        {QStringLiteral("com.opera.Opera"), QStringLiteral("Opera")},
        {QStringLiteral("app.zen_browser.zen"), QStringLiteral("Zen")},
        {QStringLiteral("zen"), QStringLiteral("Zen")},
        // Browsers native to Linux desktops.
        {QStringLiteral("chromium"), QStringLiteral("Chromium")},
        {QStringLiteral("chromium-browser"), QStringLiteral("Chromium")},
        {QStringLiteral("org.chromium.Chromium"), QStringLiteral("Chromium")},
        {QStringLiteral("librewolf"), QStringLiteral("LibreWolf")},
        {QStringLiteral("io.gitlab.librewolf-community"), QStringLiteral("LibreWolf")},
        {QStringLiteral("org.gnome.Epiphany"), QStringLiteral("GNOME Web")},
        {QStringLiteral("one.ablaze.floorp"), QStringLiteral("Floorp")},
        {QStringLiteral("floorp"), QStringLiteral("Floorp")},
        {QStringLiteral("waterfox"), QStringLiteral("Waterfox")},
    };
    return table;
}

const QSet<QString> &Targets::extraEditors()
{
    static const QSet<QString> set{QStringLiteral("com.todesktop.230313mzl4w4u92")};
    return set;
}

const QStringList &Targets::aiHosts()
{
    // Some services are listed by their chat host rather than their whole domain:
    // "chat.openai.com" counts as an AI host, "platform.openai.com" does not. A host added here
    // also needs a suffix in siteName(), or aiSite() would return the bare host as the name.
    static const QStringList hosts{
        QStringLiteral("chatgpt.com"),         QStringLiteral("chat.openai.com"), QStringLiteral("claude.ai"),
        QStringLiteral("gemini.google.com"),   QStringLiteral("perplexity.ai"),   QStringLiteral("copilot.microsoft.com"),
        QStringLiteral("chat.deepseek.com"),   QStringLiteral("grok.com"),        QStringLiteral("chat.mistral.ai"),
        QStringLiteral("aistudio.google.com"), QStringLiteral("poe.com"),
    };
    return hosts;
}

const QStringList &Targets::titleWords()
{
    // titleMatch() searches with letter case, so a word is found only as spelled here: "chatgpt"
    // in a title is no match.
    static const QStringList words{
        QStringLiteral("ChatGPT"), QStringLiteral("Claude"),  QStringLiteral("Gemini"), QStringLiteral("Perplexity"),
        QStringLiteral("Copilot"), QStringLiteral("DeepSeek"), QStringLiteral("Grok"),  QStringLiteral("Le Chat"),
        QStringLiteral("AI Studio"), QStringLiteral("Poe"),
    };
    return words;
}

// The order of the checks settles an id that stands in more than one table: AI apps win over
// browsers, and browsers over terminals and editors. No id, or one that no table knows, gives no
// group.
std::optional<TargetGroup> Targets::group(const std::optional<QString> &appId)
{
    if (!appId)
        return std::nullopt;
    if (aiApps().contains(*appId))
        return TargetGroup::AIApps;
    if (browsers().contains(*appId))
        return TargetGroup::Browsers;
    // Each kind other than Terminal counts as an editor, so a value added to HostApps::Kind would
    // land in Editors unless it is handled here.
    if (const auto kind = HostApps::kind(appId))
        return *kind == HostApps::Kind::Terminal ? TargetGroup::Terminals : TargetGroup::Editors;
    if (extraEditors().contains(*appId))
        return TargetGroup::Editors;
    return std::nullopt;
}

bool Targets::isAIHost(const std::optional<QString> &host)
{
    if (!host)
        return false;
    const QString lower = host->toLower();
    for (const QString &aiHost : aiHosts()) {
        if (lower == aiHost || lower.endsWith(QLatin1Char('.') + aiHost))
            return true;
    }
    return false;
}

QString Targets::siteName(const QString &host)
{
    // The first matching suffix wins. The two Google services are spelled out in full, as
    // "google.com" alone could not tell Gemini from AI Studio. Each entry of aiHosts() ends with
    // one of these suffixes, for example "chat.deepseek.com" with "deepseek.com".
    static const std::pair<QString, QString> suffixes[]{
        {QStringLiteral("chatgpt.com"), QStringLiteral("ChatGPT")},
        {QStringLiteral("openai.com"), QStringLiteral("ChatGPT")},
        {QStringLiteral("claude.ai"), QStringLiteral("Claude")},
        {QStringLiteral("gemini.google.com"), QStringLiteral("Gemini")},
        {QStringLiteral("aistudio.google.com"), QStringLiteral("AI Studio")},
        {QStringLiteral("perplexity.ai"), QStringLiteral("Perplexity")},
        {QStringLiteral("copilot.microsoft.com"), QStringLiteral("Copilot")},
        {QStringLiteral("deepseek.com"), QStringLiteral("DeepSeek")},
        {QStringLiteral("grok.com"), QStringLiteral("Grok")},
        {QStringLiteral("mistral.ai"), QStringLiteral("Le Chat")},
        {QStringLiteral("poe.com"), QStringLiteral("Poe")},
    };
    const QString lower = host.toLower();
    for (const auto &[suffix, name] : suffixes) {
        if (lower.endsWith(suffix))
            return name;
    }
    return host;
}

namespace {

// Whether the code point that ends just before `at` (or starts at `at`) is a letter.
bool letterBefore(QStringView text, qsizetype at)
{
    if (at <= 0)
        return false;
    char32_t point = text[at - 1].unicode();
    // A letter outside the Basic Multilingual Plane takes two UTF-16 units, and its low half alone
    // is not a letter. The pair is joined first, so such a letter next to a word still counts as
    // one.
    if (QChar::isLowSurrogate(point) && at >= 2 && text[at - 2].isHighSurrogate())
        point = QChar::surrogateToUcs4(text[at - 2], text[at - 1]);
    return QChar::isLetter(point);
}

bool letterAt(QStringView text, qsizetype at)
{
    // A word that ends the title gives an offset equal to the size, where there is nothing to read
    // and so no letter.
    if (at >= text.size())
        return false;
    char32_t point = text[at].unicode();
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        point = QChar::surrogateToUcs4(text[at], text[at + 1]);
    return QChar::isLetter(point);
}

}

std::optional<QString> Targets::titleMatch(const std::optional<QString> &title)
{
    if (!title || title->isEmpty())
        return std::nullopt;
    const QStringView text(*title);
    // The order of the words decides, not their place in the title: "Claude or ChatGPT" gives
    // "ChatGPT", as that word is tried first.
    for (const QString &word : titleWords()) {
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = text.indexOf(word, from, Qt::CaseSensitive);
            if (at < 0)
                break;
            const qsizetype end = at + word.size();
            // Only letters spoil a match; digits, spaces and punctuation do not. "Poetry" is
            // refused for the "t" after "Poe", while "Poe - Chat" is accepted.
            if (!letterBefore(text, at) && !letterAt(text, end))
                return word;
            // A refused hit must not end the search, since the word may stand alone further on. In
            // "Poetry on Poe" the hit at 0 is refused, the search resumes at 3, and the hit at 10
            // is returned.
            from = end;
        }
    }
    return std::nullopt;
}

std::optional<QString> Targets::aiSite(const std::optional<QUrl> &url, const std::optional<QString> &title)
{
    if (url) {
        const QString host = url->host();
        if (!host.isEmpty() && isAIHost(host))
            return siteName(host);
        // An ordinary web page stops here, so an article titled "ChatGPT tips" on a news site is
        // not taken for an AI site. Other schemes, such as "about", go on to the title.
        const QString scheme = url->scheme();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            return std::nullopt;
    }
    return titleMatch(title);
}

int Targets::distinctNames(const QHash<QString, QString> &table)
{
    QSet<QString> names;
    // Iterating a QHash this way visits its values, here the app names, and not the ids.
    for (const QString &name : table)
        names.insert(name);
    return int(names.size());
}
