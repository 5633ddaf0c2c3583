/*
 * Takes a text that is a single http or https link and strips redirects and tracking from it.
 * clean() rejects other text, peels off up to two wrappers with unwrap(), then either replaces the
 * link by the result of amazonShortLink() or filters its query against the general and per-site
 * name tables. Changes are described in parts as they happen; if there are none, or the link comes
 * out as it went in, nothing is returned. Hosts are lowercased before they are matched, since the
 * comparisons are case-sensitive.
 */
#include "LinkCleaner.h"

#include "Graphemes.h"
#include "PlainText.h"

#include <algorithm>

namespace {

bool isHostOrSubdomain(const QString &host, const QString &domain)
{
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

struct RedirectRule
{
    bool (*applies)(const QString &host, const QString &path);
    QString parameter;
    QString name;
};

bool isGoogleHost(const QString &host, const QString &)
{
    return host.startsWith(QLatin1String("www.google.")) || host.startsWith(QLatin1String("google."));
}

// Order matters: unwrap() takes the first rule that yields a usable target, so for Google "q" is
// tried before "url". The name goes into the result's text and is also compared in unwrap(), so a
// renamed Google rule would lose its path check.
const std::vector<RedirectRule> &redirectRules()
{
    static const std::vector<RedirectRule> rules{
        {isGoogleHost, QStringLiteral("q"), QStringLiteral("Google")},
        {isGoogleHost, QStringLiteral("url"), QStringLiteral("Google")},
        {[](const QString &host, const QString &) {
             return isHostOrSubdomain(host, QStringLiteral("safelinks.protection.outlook.com"));
         },
         QStringLiteral("url"), QStringLiteral("Safe Links")},
        {[](const QString &host, const QString &path) {
             return (host == QLatin1String("l.facebook.com") || host == QLatin1String("l.messenger.com"))
                 && path == QLatin1String("/l.php");
         },
         QStringLiteral("u"), QStringLiteral("Facebook")},
        {[](const QString &host, const QString &path) {
             return isHostOrSubdomain(host, QStringLiteral("linkedin.com"))
                 && path.startsWith(QLatin1String("/redir/redirect"));
         },
         QStringLiteral("url"), QStringLiteral("LinkedIn")},
    };
    return rules;
}

// Percent-encodes what may not stand in a host or a path segment (the shortened link is built
// from decoded parts).
QString encoded(const QString &text)
{
    QString out;
    for (const char byte : text.toUtf8()) {
        // Unsigned, so that bytes from 0x80 up are not negative where char is signed: "é" is the
        // bytes C3 A9 and becomes "%C3%A9".
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~')
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// Exactly ten characters, each uppercase or numeric: "B0ABCD1234" passes, "b0abcd1234" does not.
bool isProductIdentifier(QStringView piece)
{
    const std::vector<QStringView> characters = Graphemes::split(piece);
    if (characters.size() != 10)
        return false;
    for (QStringView character : characters) {
        if (!PlainText::isUppercase(character) && !PlainText::isNumeric(character))
            return false;
    }
    return true;
}

} // namespace

// Entries must be lowercase, because clean() lowercases a parameter's name before looking it up.
// Names starting with "utm_" are matched there by prefix and need no entry.
const QSet<QString> &LinkCleaner::trackingParameters()
{
    static const QSet<QString> names{
        QStringLiteral("fbclid"),   QStringLiteral("gclid"),     QStringLiteral("gclsrc"),
        QStringLiteral("gbraid"),   QStringLiteral("wbraid"),    QStringLiteral("dclid"),
        QStringLiteral("msclkid"),  QStringLiteral("yclid"),     QStringLiteral("twclid"),
        QStringLiteral("ttclid"),   QStringLiteral("li_fat_id"), QStringLiteral("mc_cid"),
        QStringLiteral("mc_eid"),   QStringLiteral("_hsenc"),    QStringLiteral("_hsmi"),
        QStringLiteral("__hssc"),   QStringLiteral("__hstc"),    QStringLiteral("__hsfp"),
        QStringLiteral("hsctatracking"), QStringLiteral("mkt_tok"), QStringLiteral("igshid"),
        QStringLiteral("igsh"),     QStringLiteral("oly_anon_id"), QStringLiteral("oly_enc_id"),
        QStringLiteral("vero_id"),  QStringLiteral("rb_clickid"), QStringLiteral("s_kwcid"),
        QStringLiteral("ef_id"),    QStringLiteral("_gl"),       QStringLiteral("srsltid"),
        QStringLiteral("wickedid"), QStringLiteral("epik"),
    };
    return names;
}

// Names that count as tracking only on the listed hosts and their subdomains: "t" is dropped from
// an x.com link but stays on a youtu.be one.
const std::vector<LinkCleaner::SiteParameters> &LinkCleaner::siteParameters()
{
    static const std::vector<SiteParameters> sites{
        {{QStringLiteral("youtube.com"), QStringLiteral("youtu.be")},
         {QStringLiteral("si"), QStringLiteral("feature"), QStringLiteral("pp")}},
        {{QStringLiteral("spotify.com")}, {QStringLiteral("si")}},
        {{QStringLiteral("twitter.com"), QStringLiteral("x.com")},
         {QStringLiteral("s"), QStringLiteral("t"), QStringLiteral("ref_src"), QStringLiteral("ref_url")}},
        {{QStringLiteral("linkedin.com")},
         {QStringLiteral("trk"), QStringLiteral("trackingid"), QStringLiteral("lipi"), QStringLiteral("rcm"),
          QStringLiteral("midtoken"), QStringLiteral("midsig"), QStringLiteral("trkemail")}},
        {{QStringLiteral("instagram.com"), QStringLiteral("threads.net"), QStringLiteral("threads.com")},
         {QStringLiteral("img_index")}},
        {{QStringLiteral("reddit.com")}, {QStringLiteral("share_id"), QStringLiteral("rdt")}},
        {{QStringLiteral("tiktok.com")},
         {QStringLiteral("_r"), QStringLiteral("_t"), QStringLiteral("is_from_webapp"), QStringLiteral("sender_device"),
          QStringLiteral("sender_web_id")}},
    };
    return sites;
}

// Removes one wrapper. A rule whose parameter is absent, has no value or does not hold an http
// address with a host is passed over, so a later rule can still match; clean() repeats the call
// for nested wrappers.
std::optional<std::pair<UrlComponents, QString>> LinkCleaner::unwrap(const UrlComponents &components)
{
    const QString host = components.decodedHost().toLower();
    const QString path = components.decodedPath();
    for (const RedirectRule &rule : redirectRules()) {
        if (!rule.applies(host, path))
            continue;
        if (rule.name == QLatin1String("Google") && path != QLatin1String("/url"))
            continue;
        const auto items = components.queryItems();
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const UrlComponents::QueryItem &i) { return i.name == rule.parameter; });
        if (item == items.end() || !item->value || !item->value->toLower().startsWith(QLatin1String("http")))
            continue;
        auto inner = UrlComponents::parse(*item->value);
        if (!inner || inner->decodedHost().isEmpty())
            continue;
        return std::pair{std::move(*inner), rule.name};
    }
    return std::nullopt;
}

std::optional<UrlComponents> LinkCleaner::amazonShortLink(const UrlComponents &components)
{
    QString host = components.decodedHost().toLower();
    const bool smile = host.startsWith(QLatin1String("smile.amazon."));
    if (!host.startsWith(QLatin1String("amazon.")) && !host.startsWith(QLatin1String("www.amazon.")) && !smile)
        return std::nullopt;
    const QStringList pieces = components.decodedPath().split(u'/', Qt::SkipEmptyParts);
    // Stops one short of the end, so that there is a piece after the marker to test.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        const QString before = i > 0 ? pieces[i - 1] : QString();
        // The markers are "dp", "gp/product" and "aw/d"; "product" or "d" without its predecessor
        // is not enough.
        const bool marker = piece == QLatin1String("dp")
            || (piece == QLatin1String("product") && before == QLatin1String("gp"))
            || (piece == QLatin1String("d") && before == QLatin1String("aw"));
        if (!marker || !isProductIdentifier(pieces[i + 1]))
            continue;
        if (smile)
            host.replace(0, 6, QStringLiteral("www."));
        // Built from the host and the identifier alone, so title, query and fragment fall away:
        // "/Some-Title/dp/B0ABCD1234?th=1" becomes "/dp/B0ABCD1234".
        UrlComponents shortened;
        shortened.scheme = QStringLiteral("https");
        shortened.hasAuthority = true;
        shortened.host = encoded(host);
        shortened.path = QStringLiteral("/dp/") + encoded(pieces[i + 1]);
        return shortened;
    }
    return std::nullopt;
}

std::optional<LinkCleaner::Result> LinkCleaner::clean(const QString &text) const
{
    const QStringView trimmed = PlainText::trimmedWithNewlines(text);
    // The limit is in characters, and a character takes at least one code unit, so the costlier
    // count is needed only above 4000 units.
    if (trimmed.size() > 4000 && Graphemes::count(trimmed) > 4000)
        return std::nullopt;
    if (PlainText::containsWhitespaceOrNewline(trimmed))
        return std::nullopt;
    const QString lower = trimmed.toString().toLower();
    if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")))
        return std::nullopt;
    auto components = UrlComponents::parse(trimmed);
    if (!components || components->decodedHost().isEmpty())
        return std::nullopt;

    QStringList parts;
    // Two levels cover a protected mail link that wraps a search redirect.
    for (int level = 0; level < 2; ++level) {
        auto inner = unwrap(*components);
        if (!inner)
            break;
        components = std::move(inner->first);
        parts << QStringLiteral("Unwrapped a %1 redirect").arg(inner->second);
    }

    // Comes after unwrapping, so that a product link inside a redirect is shortened too. The short
    // form carries no query over, so it skips the tracking filter.
    if (auto shortened = amazonShortLink(*components)) {
        components = std::move(*shortened);
        parts << QStringLiteral("Shortened an Amazon link");
    } else if (components->query) {
        const QString host = components->decodedHost().toLower();
        std::vector<const QSet<QString> *> siteNames;
        for (const SiteParameters &site : siteParameters()) {
            if (std::any_of(site.hosts.begin(), site.hosts.end(),
                            [&](const QString &domain) { return isHostOrSubdomain(host, domain); }))
                siteNames.push_back(&site.names);
        }
        // Items are read and written back percent-encoded, so that the kept parameters are not
        // decoded and encoded anew.
        const auto items = components->percentEncodedQueryItems();
        std::vector<UrlComponents::QueryItem> kept;
        for (const UrlComponents::QueryItem &item : items) {
            const QString name = item.name.toLower();
            const bool tracking = name.startsWith(QLatin1String("utm_")) || trackingParameters().contains(name)
                || std::any_of(siteNames.begin(), siteNames.end(), [&](const auto *names) { return names->contains(name); });
            if (!tracking)
                kept.push_back(item);
        }
        const qsizetype removed = qsizetype(items.size() - kept.size());
        if (removed > 0) {
            components->setPercentEncodedQueryItems(kept);
            parts << QStringLiteral("Removed ") + PlainText::countPhrase(removed, u"tracking parameter", u"tracking parameters");
        }
    }

    if (parts.isEmpty())
        return std::nullopt;
    QString cleaned = components->toString();
    // An Amazon link that is already short is rebuilt and noted in parts all the same; this
    // comparison keeps it from being reported as a change.
    if (cleaned == trimmed)
        return std::nullopt;
    return Result{std::move(cleaned), std::move(parts)};
}
