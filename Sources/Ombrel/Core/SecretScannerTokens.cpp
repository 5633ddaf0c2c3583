// Pass 2: vendor tokens in their published shapes, behind the n-gram gate.
#include "SecretScanner.h"

#include "NGrams.h"
#include "TextLines.h"

namespace {

using Kind = SecretScanner::Kind;

struct TokenRule {
    const IcuRegex *regex = nullptr;
    Kind kind = Kind::secret;
    std::vector<QByteArray> hints;
    int maskGroup = 0;
    std::optional<int> keepGroup = 1;
    const SecretScanner::CharTable *before = nullptr; // none: no test
    bool (*check)(QStringView) = nullptr;
    SecretScanner::Starts starts; // where matches begin: the hints, unless the rule says otherwise
    std::optional<SecretScanner::AnyCase> anyCase; // matched in any case: `regex` is its case-insensitive form
};

bool containsLetter(QStringView s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetter(); });
}

std::vector<QByteArray> hints(std::initializer_list<const char *> list)
{
    std::vector<QByteArray> out;
    for (const char *hint : list)
        out.emplace_back(hint);
    return out;
}

// A terminal wraps every line at the same column, so a line it wrapped is as long as the longest
// line of the paste; a narrower line is not wrapped, and a key on it ends where it ends.
constexpr qsizetype narrowestWrap = 40;
// A key runs over a few lines at most; a longer run of such lines is not one key.
constexpr int longestWrap = 64;

bool isKeyPunctuation(QChar c)
{
    return c == u'_' || c == u'-' || c == u'+' || c == u'/' || c == u'=';
}

} // namespace

qsizetype SecretScanner::wrappedKeyEnd(QStringView text, Claims &claims, const IcuRegex &regex, Range key)
{
    const TextLines &lines = claims.lines();
    const qsizetype width = lines.longest();
    if (width < narrowestWrap)
        return key.end();
    const TextLines::Line *line = lines.lineAt(key.location);
    qsizetype end = key.end();
    const QString first = text.mid(key.location, key.length).toString();
    for (int wrapped = 0; wrapped < longestWrap && line && end == line->contentEnd
         && line->contentEnd - line->start == width;
         ++wrapped) {
        const TextLines::Line *following = lines.next(line);
        if (!following)
            break;
        // The continuation starts the next line, with no blank before it, and is key material
        // to its end: letters and digits, and what punctuation the rule's alphabet takes.
        qsizetype runEnd = following->start;
        while (runEnd < following->contentEnd && text[runEnd].unicode() < 128
            && (text[runEnd].isLetterOrNumber() || isKeyPunctuation(text[runEnd])))
            ++runEnd;
        if (runEnd == following->start)
            break;
        // Only a blank, a quote or the end of the line may follow the key on its last line.
        if (runEnd < following->contentEnd) {
            const QChar after = text[runEnd];
            if (after != u' ' && after != u'\t' && after != u'"' && after != u'\'' && after != u'`')
                break;
        }
        const QStringView run = text.mid(following->start, runEnd - following->start);
        // An ordinary word on the next line ("Done") is not the rest of a key: the tail of a
        // generated key holds a digit or reads as random.
        if (!std::any_of(run.begin(), run.end(), [](QChar c) { return c.isDigit(); }) && !looksRandom(run))
            break;
        // The rule itself must take the key with each line of its tail: a key of a fixed length
        // is whole on its first line, and a tail holds only characters of the rule's alphabet.
        const QString candidate = first + run.toString();
        IcuRegex::Matcher matcher = regex.matcher(candidate);
        const auto match = matcher.lookingAt(0, candidate.size());
        noteStop(matcher);
        if (!match || match->end != candidate.size())
            break;
        end = runEnd;
        line = following;
    }
    return end;
}

void SecretScanner::knownTokens(QStringView text, Claims &claims)
{
    static const std::vector<TokenRule> rules = [] {
        const CharTable *word = &sharedTable(wordChars);
        const CharTable *alnum = &sharedTable(lettersAndDigits);
        const CharTable *upper = &sharedTable(upperAndDigits);
        const CharTable *alnumColon = &sharedTable(lettersDigitsAndColon);
        auto rule = [](const char *pattern, Kind kind, std::vector<QByteArray> hints, const CharTable *before) {
            TokenRule r;
            r.regex = &compiled(pattern);
            r.kind = kind;
            r.hints = std::move(hints);
            r.before = before;
            for (const QByteArray &hint : r.hints)
                r.starts.literals.push_back(QString::fromUtf8(hint));
            return r;
        };
        std::vector<TokenRule> table;
        // 0. JWT: "eyJ" is how the base64url of a JSON object starting with {"<letter> begins.
        table.push_back(rule(R"re((eyJ)[A-Za-z0-9_\-]{8,}\.eyJ[A-Za-z0-9_\-]{8,}\.[A-Za-z0-9_\-]{8,})re", Kind::jwt,
            hints({ "eyJ" }), nullptr));
        // Its first segment runs to the dot that ends it.
        table.back().starts.failedRun = word;
        // 1. Anthropic API keys.
        table.push_back(rule(R"re((sk-ant-)[A-Za-z0-9_\-]{20,})re", Kind::anthropic, hints({ "sk-ant-" }), word));
        // 2. OpenAI project, service-account and admin keys, before the generic form.
        table.push_back(rule(R"re((sk-(?:proj|svcacct|admin)-)[A-Za-z0-9_\-]{20,})re", Kind::openAI,
            hints({ "sk-proj-", "sk-svcacct-", "sk-admin-" }), word));
        // 3. OpenAI's older keys: only the stem, so the tail must look generated.
        table.push_back(rule(R"re((sk-)[A-Za-z0-9_\-]{32,})re", Kind::openAI, hints({ "sk-" }), word));
        table.back().check = &SecretScanner::looksRandom;
        // 4. Stripe secret and restricted keys, live and test mode.
        table.push_back(rule(R"re(((?:sk|rk)_(?:live|test)_)[A-Za-z0-9]{10,}(?![A-Za-z0-9_\-]))re", Kind::stripe,
            hints({ "sk_live_", "sk_test_", "rk_live_", "rk_test_" }), word));
        // 5. Stripe webhook signing secrets.
        table.push_back(rule(R"re((whsec_)[A-Za-z0-9+/=]{20,})re", Kind::stripeWebhook, hints({ "whsec_" }), word));
        // 6. GitHub personal, OAuth, user-to-server, server-to-server and refresh tokens.
        table.push_back(rule(R"re((gh[pousr]_)[A-Za-z0-9]{30,}(?![A-Za-z0-9_\-]))re", Kind::github,
            hints({ "ghp_", "gho_", "ghu_", "ghs_", "ghr_" }), word));
        // 7. GitHub fine-grained personal access tokens.
        table.push_back(rule(R"re((github_pat_)[A-Za-z0-9_]{20,})re", Kind::github, hints({ "github_pat_" }), word));
        // 8. GitLab personal access tokens.
        table.push_back(rule(R"re((glpat-)[A-Za-z0-9_\-]{20,})re", Kind::gitlab, hints({ "glpat-" }), word));
        // 9. Slack bot, user, workspace, refresh, session and configuration tokens.
        table.push_back(rule(R"re((xox[abeprs]-)[A-Za-z0-9\-]{10,})re", Kind::slackToken,
            hints({ "xoxa-", "xoxb-", "xoxe-", "xoxp-", "xoxr-", "xoxs-" }), word));
        // 10. Slack app-level tokens.
        table.push_back(rule(R"re((xapp-)\d-[A-Za-z0-9\-]{10,})re", Kind::slackToken, hints({ "xapp-" }), word));
        // 11. Slack incoming webhooks and workflow triggers.
        table.push_back(rule(R"re((https://hooks\.slack\.com/(?:services|workflows|triggers)/)[A-Za-z0-9_/\-]+)re",
            Kind::slackWebhook, hints({ "hooks.slack.com" }), nullptr));
        table.back().starts = { { QStringLiteral("https://hooks.slack.com/") } };
        // 12. Discord webhooks, on either domain and the two release channels.
        table.push_back(
            rule(R"re((https://(?:(?:ptb|canary)\.)?discord(?:app)?\.com/api/webhooks/\d+/)[A-Za-z0-9_\-]+)re",
                Kind::discordWebhook, hints({ "/api/webhooks/" }), nullptr));
        table.back().starts = { { QStringLiteral("https://") } };
        // 13. AWS access key ids: long-term, temporary, bearer and context-specific.
        table.push_back(rule(R"re(((?:AKIA|ASIA|ABIA|ACCA))[A-Z0-9]{16}(?![A-Z0-9]))re", Kind::awsAccessKey,
            hints({ "AKIA", "ASIA", "ABIA", "ACCA" }), upper));
        // 14. Google API keys.
        table.push_back(
            rule(R"re((AIza)[0-9A-Za-z_\-]{35}(?![A-Za-z0-9_\-]))re", Kind::googleAPI, hints({ "AIza" }), word));
        // 15. Google OAuth client secrets.
        table.push_back(rule(R"re((GOCSPX-)[A-Za-z0-9_\-]{20,})re", Kind::googleOAuth, hints({ "GOCSPX-" }), word));
        // 16. SendGrid API keys.
        table.push_back(
            rule(R"re((SG\.)[A-Za-z0-9_\-]{16,32}\.[A-Za-z0-9_\-]{16,64})re", Kind::sendGrid, hints({ "SG." }), word));
        // 17. Twilio API key SIDs.
        table.push_back(rule(R"re((SK)[0-9a-fA-F]{32}(?![A-Za-z0-9]))re", Kind::twilio, hints({ "SK" }), alnum));
        // 18. npm access tokens.
        table.push_back(rule(R"re((npm_)[A-Za-z0-9]{36}(?![A-Za-z0-9_\-]))re", Kind::npm, hints({ "npm_" }), word));
        // 19. PyPI API tokens.
        table.push_back(rule(R"re((pypi-)[A-Za-z0-9_\-]{50,})re", Kind::pypi, hints({ "pypi-" }), word));
        // 20. Hugging Face access tokens.
        table.push_back(
            rule(R"re((hf_)[A-Za-z0-9]{30,}(?![A-Za-z0-9_\-]))re", Kind::huggingFace, hints({ "hf_" }), word));
        // 21. Shopify access tokens of public, custom and private apps, and shared secrets.
        table.push_back(rule(R"re((shp(?:at|ca|pa|ss)_)[a-fA-F0-9]{32}(?![A-Za-z0-9_\-]))re", Kind::shopify,
            hints({ "shpat_", "shpca_", "shppa_", "shpss_" }), word));
        // 22. DigitalOcean personal, OAuth and refresh tokens.
        table.push_back(
            rule(R"re((do[opr]_v1_)[a-f0-9]{64}(?![A-Za-z0-9_\-]))re", Kind::digitalOcean, hints({ "_v1_" }), word));
        table.back().starts = { { QStringLiteral("dop_v1_"), QStringLiteral("doo_v1_"), QStringLiteral("dor_v1_") } };
        // 23. Telegram bot tokens: the bot's number stays.
        table.push_back(rule(R"re(([0-9]{8,10}:)AA[A-Za-z0-9_\-]{33}(?![A-Za-z0-9_\-]))re", Kind::telegram,
            hints({ ":AA" }), alnumColon));
        table.back().check = &containsLetter;
        table.back().starts.backMin = 8; // the bot's number stands before ":AA"
        table.back().starts.backMax = 10;
        // 24. Azure storage and service-bus keys in connection strings: only the value goes.
        const AnyCase azureKey
            = compiledAnyCase(R"re((?:accountkey|sharedaccesskey|sharedaccesssignature)\s*=\s*([^;"'\s]+))re");
        table.emplace_back();
        table.back().regex = azureKey.anyCase;
        table.back().kind = Kind::azure;
        table.back().hints = hints({ "AccountKey", "SharedAccess", "accountkey", "ACCOUNTKEY" });
        table.back().before = alnum;
        table.back().anyCase = azureKey;
        table.back().starts = { { QStringLiteral("accountkey"), QStringLiteral("sharedaccesskey"),
                                    QStringLiteral("sharedaccesssignature") },
            true };
        table.back().maskGroup = 1;
        table.back().keepGroup.reset();
        // 25. Azure shared access signatures in URLs.
        table.push_back(rule(R"re([?&]sig=([A-Za-z0-9%+/=]{20,}))re", Kind::azure, hints({ "sig=" }), nullptr));
        table.back().starts.backMin = table.back().starts.backMax = 1;
        table.back().maskGroup = 1;
        table.back().keepGroup.reset();
        return table;
    }();

    const NGrams &grams = claims.grams();
    for (const TokenRule &rule : rules) {
        if (std::none_of(
                rule.hints.begin(), rule.hints.end(), [&](const QByteArray &h) { return grams.mayContain(h); }))
            continue;
        auto match = [&](const IcuRegex::Match &m) {
            if (rule.before && preceded(m.start, text, *rule.before))
                return;
            if (!m.hasGroup(rule.maskGroup))
                return;
            const QStringView s = m.captured(text, rule.maskGroup);
            if (rule.check && !rule.check(s))
                return;
            if (isPlaceholder(s))
                return;
            QString replacement;
            if (rule.keepGroup && m.hasGroup(*rule.keepGroup))
                replacement = m.captured(text, *rule.keepGroup).toString();
            replacement += bulletMask;
            const qsizetype start = m.groupStart(rule.maskGroup);
            qsizetype end = m.groupEnd(rule.maskGroup);
            // A key that a terminal wrapped at its column goes on at the start of the next line:
            // its tail is masked with it, and the masked key stands on one line.
            if (claims.refuses({ start, end - start }))
                return;
            if (rule.maskGroup == 0 && !rule.anyCase) {
                const qsizetype wrappedEnd = wrappedKeyEnd(text, claims, *rule.regex, { start, end - start });
                if (!claims.refuses({ start, wrappedEnd - start }))
                    end = wrappedEnd;
            }
            claims.claim({ start, end - start }, rule.kind, replacement, label(rule.kind));
        };
        if (rule.anyCase)
            eachFrom(*rule.anyCase, text, claims, rule.starts, match);
        else
            eachFrom(*rule.regex, text, claims, rule.starts, match);
    }
}
