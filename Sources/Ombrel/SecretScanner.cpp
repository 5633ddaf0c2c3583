/*
 * Finds secrets in a text and replaces them. scan() runs its passes one after another over a
 * shared Claims object, which refuses a range that overlaps one already taken, so the order of the
 * passes is their priority. mask() then sorts the findings by position and splices the
 * replacements in. Claims also holds the line table and n-gram sets, each built at its first use
 * and shared by the passes.
 */
#include "SecretScanner.h"

#include "NGrams.h"
#include "TextLines.h"

#include <QSet>

#include <algorithm>

namespace {

struct KindInfo {
    SecretScanner::Kind kind;
    const char *rawValue;
    const char *label;
};

using K = SecretScanner::Kind;
// The rows must stay in the order of the Kind enum, because rawValue() and label() use the kind's
// number as the index.
constexpr KindInfo kinds[SecretScanner::kindCount] = {
    { K::privateKey, "privateKey", "private key" },
    { K::awsAccessKey, "awsAccessKey", "AWS key" },
    { K::awsSecretKey, "awsSecretKey", "AWS secret key" },
    { K::github, "github", "GitHub token" },
    { K::gitlab, "gitlab", "GitLab token" },
    { K::slackToken, "slackToken", "Slack token" },
    { K::slackWebhook, "slackWebhook", "Slack webhook" },
    { K::stripe, "stripe", "Stripe key" },
    { K::stripeWebhook, "stripeWebhook", "Stripe webhook secret" },
    { K::openAI, "openAI", "OpenAI key" },
    { K::anthropic, "anthropic", "Anthropic key" },
    { K::googleAPI, "googleAPI", "Google API key" },
    { K::googleOAuth, "googleOAuth", "Google OAuth secret" },
    { K::sendGrid, "sendGrid", "SendGrid key" },
    { K::twilio, "twilio", "Twilio key" },
    { K::npm, "npm", "npm token" },
    { K::pypi, "pypi", "PyPI token" },
    { K::huggingFace, "huggingFace", "Hugging Face token" },
    { K::shopify, "shopify", "Shopify token" },
    { K::digitalOcean, "digitalOcean", "DigitalOcean token" },
    { K::telegram, "telegram", "Telegram bot token" },
    { K::discordWebhook, "discordWebhook", "Discord webhook" },
    { K::jwt, "jwt", "JWT" },
    { K::azure, "azure", "Azure key" },
    { K::urlPassword, "urlPassword", "password in URL" },
    { K::password, "password", "password" },
    { K::apiKey, "apiKey", "API key" },
    { K::token, "token", "token" },
    { K::clientSecret, "clientSecret", "client secret" },
    { K::secret, "secret", "secret" },
    { K::authHeader, "authHeader", "auth header" },
    { K::cookie, "cookie", "cookie" },
    { K::dsn, "dsn", "DSN" },
    { K::kubernetesSecret, "kubernetesSecret", "Kubernetes secret" },
};

} // namespace

const std::array<SecretScanner::Kind, SecretScanner::kindCount> &SecretScanner::allKinds()
{
    static const auto all = [] {
        std::array<Kind, kindCount> out {};
        for (int i = 0; i < kindCount; ++i)
            out[i] = kinds[i].kind;
        return out;
    }();
    return all;
}

QString SecretScanner::rawValue(Kind kind)
{
    return QString::fromLatin1(kinds[int(kind)].rawValue);
}

QString SecretScanner::label(Kind kind)
{
    return QString::fromLatin1(kinds[int(kind)].label);
}

// Each label appears once, at the place of its first finding. After mask() that is the order in
// the text.
QStringList SecretScanner::Result::labels() const
{
    QStringList out;
    QSet<QString> seen;
    for (const Finding &finding : findings) {
        if (!seen.contains(finding.label)) {
            seen.insert(finding.label);
            out.append(finding.label);
        }
    }
    return out;
}

// Only a view is kept, so the text has to outlive this object.
SecretScanner::Claims::Claims(QStringView text)
    : m_text(text)
{
}

SecretScanner::Claims::~Claims() = default;

void SecretScanner::Claims::claim(Range range, Kind kind, QStringView replacement, QStringView label)
{
    if (range.length < 1)
        return;
    // The first covered interval that ends after the range starts must also start at or past its
    // end, or the two overlap.
    auto next = m_covered.upper_bound(range.location);
    if (next != m_covered.end() && next->first < range.end())
        return;
    // The range before it must have ended by now. With 10 to 20 covered, 15 to 25 is refused,
    // while 20 to 25 only touches it and is taken.
    if (next != m_covered.begin() && std::prev(next)->second > range.location)
        return;
    m_covered.emplace(range.location, range.end());
    findings.push_back({ range, kind, replacement.toString(), label.toString() });
}

const TextLines &SecretScanner::Claims::lines()
{
    // Built on first demand, so a text for which no pass asks about lines never pays for the
    // table.
    if (!m_lines)
        m_lines = std::make_unique<TextLines>(m_text);
    return *m_lines;
}

const NGrams &SecretScanner::Claims::grams()
{
    if (!m_grams)
        m_grams = std::make_unique<NGrams>(m_text);
    return *m_grams;
}

const NGrams &SecretScanner::Claims::foldedGrams()
{
    if (!m_foldedGrams)
        m_foldedGrams = std::make_unique<NGrams>(NGrams::folded(m_text));
    return *m_foldedGrams;
}

std::vector<SecretScanner::Finding> SecretScanner::scan(const QString &text) const
{
    // The limit counts UTF-16 units. A text above it gives no findings, and mask() then returns it
    // unchanged.
    if (text.isEmpty() || text.size() > maximumLength)
        return {};
    const QStringView view(text);
    Claims claims(view);
    // Earlier passes keep what they claim: a token found by knownTokens() is not reported again by
    // keyValues(). Moving a pass changes which kind and label an overlapping secret gets.
    privateKeys(view, claims);
    knownTokens(view, claims);
    urlCredentials(view, claims);
    connectionStrings(view, claims);
    headers(view, claims);
    cliFlags(view, claims);
    kubernetesSecrets(view, claims);
    envNameValuePairs(view, claims);
    keyValues(view, claims);
    // A member of a local object is not moved on return by itself, so the move is spelled out to
    // avoid copying the findings.
    return std::move(claims.findings);
}

SecretScanner::Result SecretScanner::mask(const QString &text) const
{
    Result result;
    result.findings = scan(text);
    if (result.findings.empty()) {
        result.text = text;
        return result;
    }
    // The findings arrive in pass order, while the splice below needs them by position.
    std::stable_sort(result.findings.begin(), result.findings.end(),
        [](const Finding &a, const Finding &b) { return a.range.location < b.range.location; });
    // The ranges never overlap, so the copy is spliced front to back in one pass.
    qsizetype last = 0;
    for (const Finding &finding : result.findings) {
        // Copies the untouched text between two findings. With a finding at 4 of length 3 in
        // "key=ABC;", this adds "key=", then comes the replacement, and the final copy adds ";"
        // from 7 on.
        result.text += QStringView(text).mid(last, finding.range.location - last);
        result.text += finding.replacement;
        last = finding.range.end();
    }
    result.text += QStringView(text).mid(last);
    return result;
}

const IcuRegex &SecretScanner::compiled(const QString &pattern, unsigned flags)
{
    // Each call compiles anew and the object lives until the program ends, so ask once for each
    // pattern and keep the reference.
    auto *regex = new IcuRegex(pattern, flags);
    if (!regex->isValid())
        qFatal("SecretScanner: pattern does not compile: %s", qPrintable(regex->errorString()));
    return *regex;
}

SecretScanner::CharTable SecretScanner::table(QStringView characters)
{
    CharTable out {};
    for (QChar c : characters) {
        // The table covers ASCII only; other characters in the set are dropped.
        if (c.unicode() < 128)
            out[c.unicode()] = true;
    }
    return out;
}

const SecretScanner::CharTable &SecretScanner::sharedTable(QStringView characters)
{
    static const std::array<std::pair<QStringView, CharTable>, 6> tables = { {
        { wordChars, table(wordChars) },
        { lettersAndDigits, table(lettersAndDigits) },
        { upperAndDigits, table(upperAndDigits) },
        { lettersDigitsAndColon, table(lettersDigitsAndColon) },
        { keyChars, table(keyChars) },
        { quotes, table(quotes) },
    } };
    // Sets are compared by content. One that is not listed above ends the program through qFatal,
    // so a new shared set has to be added to the array first.
    for (const auto &entry : tables) {
        if (entry.first == characters)
            return entry.second;
    }
    qFatal("SecretScanner: no shared table for this character set");
}

bool SecretScanner::preceded(qsizetype location, QStringView text, const CharTable &table)
{
    // At the start of the text there is no character before, which counts as not preceded.
    if (location < 1 || location > text.size())
        return false;
    const char16_t before = text[location - 1].unicode();
    // The range check comes first, as the table has no entry for a character beyond ASCII.
    return before < 128 && table[before];
}

QStringView SecretScanner::trimmedBlanks(QStringView value)
{
    // Spaces and tabs: the space separators and U+0009, no line breaks.
    auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = value.size();
    // A value of blanks alone ends with start equal to end and gives an empty view. The no-break
    // space U+00A0 is a space separator too, so it is trimmed.
    while (start < end && blank(value[start]))
        ++start;
    while (end > start && blank(value[end - 1]))
        --end;
    return value.mid(start, end - start);
}
