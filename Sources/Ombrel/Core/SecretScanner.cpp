#include "SecretScanner.h"

#include "ByteSearch.h"
#include "NGrams.h"
#include "TextLines.h"
#include "TrimmedBy.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Set when a search of the scan running on this thread stopped at its step limit.
thread_local bool t_stopped = false;
// The step limit the scan running on this thread was given (0: the usual one).
thread_local int t_stepLimit = 0;

struct KindInfo {
    SecretScanner::Kind kind;
    const char *rawValue;
    const char *label;
};

using K = SecretScanner::Kind;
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
    // Built once, then shared by every finding that carries them.
    static const std::array<QString, kindCount> labels = [] {
        std::array<QString, kindCount> out;
        for (int i = 0; i < kindCount; ++i)
            out[i] = QString::fromLatin1(kinds[i].label);
        return out;
    }();
    return labels[int(kind)];
}

const QString &SecretScanner::bullets()
{
    static const QString shared = bulletMask.toString();
    return shared;
}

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

SecretScanner::Claims::Work &SecretScanner::Claims::threadWork()
{
    thread_local Work work;
    return work;
}

SecretScanner::Claims::Claims(QStringView text)
    : m_text(text)
    , m_work(threadWork())
{
    m_work.claimed.clear();
    m_work.strings.clear();
    // Levels down to a single word, cleared.
    qsizetype units = std::max<qsizetype>(m_text.size(), 1);
    std::size_t level = 0;
    do {
        const qsizetype words = (units + 63) / 64;
        if (m_work.covered.size() <= level)
            m_work.covered.emplace_back();
        m_work.covered[level].assign(std::size_t(words), 0);
        units = words;
        ++level;
    } while (units > 1);
    m_work.covered.resize(level);
}

SecretScanner::Claims::~Claims()
{
    // What one large paste needed is kept for the next, up to some megabytes.
    constexpr std::size_t keptClaims = 1 << 18;
    m_work.strings.clear();
    if (m_work.claimed.capacity() > keptClaims)
        m_work.claimed = {};
    if (m_work.strings.capacity() > keptClaims)
        m_work.strings = {};
    if (m_work.merged.capacity() > keptClaims)
        m_work.merged = {};
}

void SecretScanner::Claims::claim(Range range, Kind kind, const QString &replacement, const QString &label)
{
    if (refuses(range))
        return;
    cover(range.location, range.end());
    m_coveredEnd = std::max(m_coveredEnd, range.end());
    const quint32 replacementIndex = stringIndex(replacement);
    m_work.claimed.push_back({ quint32(range.location), quint32(range.length), replacementIndex,
        stringIndex(label), kind });
}

void SecretScanner::Claims::claimLike(Range range, quint32 earlier)
{
    if (refuses(range))
        return;
    cover(range.location, range.end());
    m_coveredEnd = std::max(m_coveredEnd, range.end());
    // The earlier finding's strings are named by their numbers: passing them as strings would
    // hand `claim` references into the list its own additions may move.
    Claimed again = m_work.claimed[earlier];
    again.location = quint32(range.location);
    again.length = quint32(range.length);
    m_work.claimed.push_back(again);
}

bool SecretScanner::Claims::refuses(Range range) const
{
    if (range.length < 1)
        return true;
    // Passes claim mostly from left to right: past everything claimed, nothing to look up.
    if (range.location >= m_coveredEnd)
        return false;
    return anyCovered(range.location, std::min(range.end(), m_text.size()));
}

namespace {

// The bits [from, to) of a word, 0 <= from < to <= 64.
quint64 bitsBetween(qsizetype from, qsizetype to)
{
    const quint64 upTo = to == 64 ? ~quint64(0) : (quint64(1) << to) - 1;
    return upTo & (~quint64(0) << from);
}

} // namespace

bool SecretScanner::Claims::anyCovered(qsizetype from, qsizetype to) const
{
    // Bits [from, to) of each level in turn: the whole words between the two ends are asked of
    // the level above, whose bit i is set when word i of this one is not zero.
    for (const std::vector<quint64> &bits : m_work.covered) {
        if (from >= to)
            return false;
        const qsizetype first = from >> 6;
        const qsizetype last = (to - 1) >> 6;
        if (first == last)
            return bits[std::size_t(first)] & bitsBetween(from & 63, ((to - 1) & 63) + 1);
        if (bits[std::size_t(first)] & bitsBetween(from & 63, 64))
            return true;
        if (bits[std::size_t(last)] & bitsBetween(0, ((to - 1) & 63) + 1))
            return true;
        from = first + 1;
        to = last;
    }
    return false;
}

void SecretScanner::Claims::cover(qsizetype from, qsizetype to)
{
    to = std::min(to, m_text.size());
    if (from >= to)
        return;
    for (std::vector<quint64> &bits : m_work.covered) {
        const qsizetype first = from >> 6;
        const qsizetype last = (to - 1) >> 6;
        for (qsizetype word = first; word <= last; ++word)
            bits[std::size_t(word)]
                |= bitsBetween(word == first ? from & 63 : 0, word == last ? ((to - 1) & 63) + 1 : 64);
        from = first;
        to = last + 1;
    }
}

quint32 SecretScanner::Claims::stringIndex(const QString &string)
{
    Recent &recent = m_recent[(reinterpret_cast<quintptr>(string.constData()) >> 4) % m_recent.size()];
    if (recent.data == string.constData() && recent.size == string.size())
        return recent.index;
    const auto index = quint32(m_work.strings.size());
    m_work.strings.push_back(string);
    recent = { string.constData(), string.size(), index };
    return index;
}

std::vector<SecretScanner::Finding> SecretScanner::Claims::findings(qsizetype offset, bool byLocation)
{
    std::vector<Claimed> &claimed = m_work.claimed;
    if (byLocation) {
        // Each pass claims from left to right, mostly: the findings are a few runs in order,
        // merged pairwise until one is left (findings never overlap, so no two start at the
        // same place).
        const auto byStart = [](const Claimed &a, const Claimed &b) { return a.location < b.location; };
        std::vector<std::size_t> runs { 0 };
        for (std::size_t i = 1; i < claimed.size(); ++i) {
            if (claimed[i].location < claimed[i - 1].location)
                runs.push_back(i);
        }
        runs.push_back(claimed.size());
        std::vector<Claimed> &other = m_work.merged;
        if (runs.size() > 2)
            other.resize(claimed.size());
        while (runs.size() > 2) {
            std::vector<std::size_t> next { 0 };
            for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
                const auto from = claimed.begin() + std::ptrdiff_t(runs[r]);
                const auto middle = claimed.begin() + std::ptrdiff_t(runs[r + 1]);
                const auto to = r + 2 < runs.size() ? claimed.begin() + std::ptrdiff_t(runs[r + 2]) : middle;
                std::merge(from, middle, middle, to, other.begin() + std::ptrdiff_t(runs[r]), byStart);
                next.push_back(std::size_t(to - claimed.begin()));
            }
            claimed.swap(other);
            runs = std::move(next);
        }
    }
    std::vector<Finding> out;
    out.reserve(claimed.size());
    for (const Claimed &c : claimed) {
        out.push_back({ { qsizetype(c.location) + offset, qsizetype(c.length) }, c.kind,
            m_work.strings[c.replacement], m_work.strings[c.label] });
    }
    return out;
}

const TextLines &SecretScanner::Claims::lines()
{
    if (!m_lines)
        m_lines = std::make_unique<TextLines>(m_text);
    return *m_lines;
}

// The gates only ever ask about ASCII literals, and those pairs and triples are the same in the
// byte views (ASCII kept, every other unit one non-ASCII byte) as in the UTF-8 text: ASCII
// characters are adjacent in one exactly when they are in the other. Only where a character
// folds to ASCII letters does the folded gate need the real case folding.
const NGrams &SecretScanner::Claims::grams()
{
    if (!m_grams) {
        lowered();
        m_grams = std::make_unique<NGrams>(NGrams::ofBytes(m_bytes));
    }
    return *m_grams;
}

const NGrams &SecretScanner::Claims::foldedGrams()
{
    if (!m_foldedGrams) {
        lowered();
        m_foldedGrams
            = std::make_unique<NGrams>(m_foldSensitive ? NGrams::folded(m_text) : NGrams::ofBytes(m_loweredBytes));
    }
    return *m_foldedGrams;
}

QStringView SecretScanner::Claims::lowered()
{
    if (!m_haveLowered) {
        m_haveLowered = true;
        const qsizetype n = m_text.size();
        m_lowered.resize(n);
        // Literals are ASCII: every other unit becomes a byte that no literal holds, so byte
        // offsets stay the text's offsets.
        m_bytes.resize(n);
        m_loweredBytes.resize(n);
        const char16_t *in = m_text.utf16();
        char16_t *out = reinterpret_cast<char16_t *>(m_lowered.data());
        char *bytes = m_bytes.data();
        char *loweredBytes = m_loweredBytes.data();
        auto one = [&](qsizetype i) {
            const char16_t c = in[i];
            if (c < 128) {
                const char16_t lower = c >= u'A' && c <= u'Z' ? c + 32 : c;
                out[i] = lower;
                bytes[i] = char(c);
                loweredBytes[i] = char(lower);
            } else if (const char16_t letter = NGrams::asciiLetterFold(c)) {
                // A Kelvin sign or a long s is its letter to every case-insensitive match, so the
                // lowered text holds that letter and the quick searches stay exact.
                out[i] = letter;
                bytes[i] = char(0x80);
                loweredBytes[i] = char(letter);
            } else {
                out[i] = c;
                bytes[i] = loweredBytes[i] = char(0x80);
                if (NGrams::foldsToAscii(c))
                    m_foldSensitive = true;
            }
        };
        qsizetype i = 0;
#if defined(__SSE2__)
        // Eight units at a time where they are all ASCII (most text): A-Z lowered, both forms
        // narrowed to bytes.
        const __m128i upperA = _mm_set1_epi16(u'A' - 1);
        const __m128i upperZ = _mm_set1_epi16(u'Z' + 1);
        const __m128i caseBit = _mm_set1_epi16(32);
        const __m128i nonAscii = _mm_set1_epi16(qint16(0xff80));
        for (; i + 8 <= n; i += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, nonAscii), _mm_setzero_si128())) != 0xffff) {
                for (qsizetype k = i; k < i + 8; ++k)
                    one(k);
                continue;
            }
            const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(units, upperA), _mm_cmplt_epi16(units, upperZ));
            const __m128i lower = _mm_add_epi16(units, _mm_and_si128(upper, caseBit));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), lower);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(bytes + i), _mm_packus_epi16(units, units));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(loweredBytes + i), _mm_packus_epi16(lower, lower));
        }
#endif
        for (; i < n; ++i)
            one(i);
    }
    return m_lowered;
}

bool SecretScanner::Claims::foldSensitive()
{
    lowered();
    return m_foldSensitive;
}

SecretScanner::Claims::Haystack SecretScanner::Claims::plain()
{
    lowered();
    return { m_text, &m_bytes, &grams() };
}

SecretScanner::Claims::Haystack SecretScanner::Claims::folded()
{
    lowered();
    return { m_lowered, &m_loweredBytes, &foldedGrams() };
}

qsizetype SecretScanner::Claims::Haystack::find(QStringView literal, qsizetype from) const
{
    if (!bytes)
        return text.indexOf(literal, from);
    char needle[64];
    const qsizetype n = literal.size();
    if (n == 0 || n > qsizetype(sizeof needle) || from > bytes->size())
        return text.indexOf(literal, from);
    for (qsizetype i = 0; i < n; ++i) {
        if (literal[i].unicode() >= 128)
            return text.indexOf(literal, from);
        needle[i] = char(literal[i].unicode());
    }
    const char *start = bytes->constData() + from;
    const std::size_t size = std::size_t(bytes->size() - from);
    const void *hit = n == 1 ? std::memchr(start, needle[0], size) : findBytes(start, size, needle, std::size_t(n));
    return hit ? static_cast<const char *>(hit) - bytes->constData() : -1;
}

void SecretScanner::eachFrom(
    const IcuRegex &regex, QStringView text, Claims &claims, const Starts &starts, const MatchCallback &callback)
{
    if (starts.foldCase && claims.foldSensitive()) {
        // Lower-case search could miss a match here: let the expression look everywhere.
        each(regex, text, callback);
        return;
    }
    walkStarts(regex, text, starts.foldCase ? claims.folded() : claims.plain(), starts, callback);
}

void SecretScanner::eachFrom(
    const AnyCase &regex, QStringView text, Claims &claims, const Starts &starts, const MatchCallback &callback)
{
    if (claims.foldSensitive()) {
        each(*regex.anyCase, text, callback);
        return;
    }
    // Offsets in the lowered text are those of the text, so the callback reads the groups from
    // the text itself.
    walkStarts(*regex.lowered, claims.lowered(), claims.folded(), starts, callback);
}

void SecretScanner::walkStarts(const IcuRegex &regex, QStringView matchText, const Claims::Haystack &haystack,
    const Starts &starts, const MatchCallback &callback)
{
    // The next occurrence of each literal at or after the last place asked, -1 for none left.
    std::vector<qsizetype> next(starts.literals.size(), -2);
    auto nextLiteral = [&](qsizetype from) {
        qsizetype best = -1;
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (next[i] == -1)
                continue;
            if (next[i] == -2 && haystack.grams && !haystack.grams->mayContain(starts.literals[i]))
                next[i] = -1;
            else if (next[i] < from)
                next[i] = haystack.find(starts.literals[i], from);
            if (next[i] >= 0 && (best < 0 || next[i] < best))
                best = next[i];
        }
        return best;
    };

    IcuRegex::Matcher matcher = regex.matcher(matchText, stepLimit(matchText.size()));
    qsizetype from = 0; // no match starts before this
    qsizetype literalFrom = starts.backMin;
    while (literalFrom <= matchText.size()) {
        const qsizetype at = nextLiteral(literalFrom);
        if (at < 0)
            return;
        bool matched = false;
        for (qsizetype start = at - starts.backMax; start <= at - starts.backMin; ++start) {
            if (start < from)
                continue;
            const auto match = matcher.lookingAt(start, matchText.size());
            if (matcher.timedOut()) {
                noteStop(matcher);
                return;
            }
            if (!match)
                continue;
            callback(*match);
            from = std::max(match->end, start + 1);
            matched = true;
            break;
        }
        if (!matched) {
            from = std::max(from, at - starts.backMin + 1);
            if (starts.failedRun && starts.backMax == 0) {
                qsizetype runEnd = at;
                while (runEnd < matchText.size() && matchText[runEnd].unicode() < 128
                    && (*starts.failedRun)[matchText[runEnd].unicode()])
                    ++runEnd;
                from = std::max(from, runEnd);
            }
        }
        literalFrom = std::max(at + 1, from + starts.backMin);
    }
}

std::vector<SecretScanner::Finding> SecretScanner::scan(const QString &text, bool *complete) const
{
    return findings(text, complete, false, m_stepLimit);
}

std::vector<SecretScanner::Finding> SecretScanner::findings(
    const QString &text, bool *complete, bool byLocation, int stepLimit)
{
    if (complete)
        *complete = true;
    if (text.isEmpty() || text.size() > maximumLength)
        return {};
    t_stopped = false;
    t_stepLimit = stepLimit;
    // A byte-order mark before the first line is no part of it: the line is read from after the
    // mark, as editors show it, so that a key at its start still starts the line.
    const qsizetype skipped = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const QStringView view = QStringView(text).mid(skipped);
    if (view.isEmpty())
        return {};
    Claims claims(view);
    privateKeys(view, claims);
    knownTokens(view, claims);
    urlCredentials(view, claims);
    connectionStrings(view, claims);
    headers(view, claims);
    cliFlags(view, claims);
    kubernetesSecrets(view, claims);
    envNameValuePairs(view, claims);
    keyValues(view, claims);
    repeatedValues(view, claims);
    if (complete)
        *complete = !t_stopped;
    return claims.findings(skipped, byLocation);
}

namespace {

bool isValueWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// A value as a JSON string holds it (quotes, backslashes and control characters escaped), and
// back: a value found inside escaped JSON appears elsewhere as it reads.
QString jsonEscaped(QStringView value)
{
    if (std::none_of(value.begin(), value.end(), [](QChar c) { return c == u'"' || c == u'\\' || c.unicode() < 0x20; }))
        return value.toString();
    QString out;
    out.reserve(value.size() + 8);
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'"':
            out += u"\\\"";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\t':
            out += u"\\t";
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString jsonUnescaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar e = value[++i];
        switch (e.unicode()) {
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'u': {
            bool ok = false;
            const uint code = i + 4 < value.size() ? value.mid(i + 1, 4).toUInt(&ok, 16) : 0;
            if (!ok)
                return value.toString();
            out += QChar(char16_t(code));
            i += 4;
            break;
        }
        default:
            out += e;
        }
    }
    return out;
}

} // namespace

void SecretScanner::repeatedValues(QStringView text, Claims &claims)
{
    // The spellings of every value found, each with the finding whose replacement it takes.
    struct Spelling {
        QString text;
        std::size_t finding;
    };
    struct ViewHash {
        std::size_t operator()(QStringView v) const { return qHash(v); }
    };
    std::vector<Spelling> spellings;
    std::unordered_set<QStringView, ViewHash> values; // views into the text
    const std::size_t found = claims.claimed().size();
    for (std::size_t i = 0; i < found; ++i) {
        const Claims::Claimed &finding = claims.claimed()[i];
        // A private key's body is found wherever its block stands; a value shorter than a
        // password the other passes take would mask ordinary words.
        if (finding.kind == Kind::privateKey || finding.length < minimumRepeatedValue)
            continue;
        const QStringView value = text.mid(finding.location, finding.length);
        if (std::any_of(value.begin(), value.end(), [](QChar c) { return c == u'\n' || c == u'\r'; }))
            continue;
        if (!values.insert(value).second)
            continue;
        const QString plain = value.toString();
        spellings.push_back({ plain, i });
        // Written into a JSON string (an AWS SecretString, a last-applied-configuration
        // annotation), once or inside another, and the value found inside one as it reads.
        QString escaped = plain;
        for (int level = 0; level < 2; ++level) {
            QString next = jsonEscaped(escaped);
            if (next == escaped)
                break;
            spellings.push_back({ next, i });
            escaped = std::move(next);
        }
        if (plain.contains(u'\\')) {
            const QString unescaped = jsonUnescaped(plain);
            if (unescaped != plain && unescaped.size() >= minimumRepeatedValue)
                spellings.push_back({ unescaped, i });
        }
    }
    if (spellings.empty())
        return;

    // A spelling is looked for where its head stands: its first run of word characters, which
    // in the text must be a whole run (a value is not masked inside a longer word), or its
    // first character when that is not a word character. The text's runs are each looked up
    // once, so the search is one pass whatever the number of values.
    std::unordered_map<QStringView, std::vector<std::size_t>, ViewHash> byHead;
    for (std::size_t i = 0; i < spellings.size(); ++i) {
        const QString &spelling = spellings[i].text;
        qsizetype head = 1;
        if (isValueWordCharacter(spelling.front())) {
            while (head < spelling.size() && isValueWordCharacter(spelling[head]))
                ++head;
        }
        byHead[QStringView(spelling).left(head)].push_back(i);
    }
    for (auto &entry : byHead) {
        std::stable_sort(entry.second.begin(), entry.second.end(),
            [&](std::size_t a, std::size_t b) { return spellings[a].text.size() > spellings[b].text.size(); });
    }

    const qsizetype n = text.size();
    auto tryAt = [&](qsizetype at, QStringView head) {
        const auto bucket = byHead.find(head);
        if (bucket == byHead.end())
            return at;
        for (std::size_t index : bucket->second) {
            const QString &spelling = spellings[index].text;
            const qsizetype end = at + spelling.size();
            if (end > n || text.mid(at, spelling.size()) != spelling)
                continue;
            if (end < n && isValueWordCharacter(spelling.back()) && isValueWordCharacter(text[end]))
                continue;
            if (claims.refuses({ at, spelling.size() }))
                continue;
            claims.claimLike({ at, spelling.size() }, quint32(spellings[index].finding));
            return end;
        }
        return at;
    };
    for (qsizetype at = 0; at < n;) {
        if (!isValueWordCharacter(text[at])) {
            const qsizetype end = tryAt(at, text.mid(at, 1));
            at = std::max(end, at + 1);
            continue;
        }
        qsizetype runEnd = at + 1;
        while (runEnd < n && isValueWordCharacter(text[runEnd]))
            ++runEnd;
        const qsizetype end = tryAt(at, text.mid(at, runEnd - at));
        at = std::max(end, runEnd);
    }
}

int SecretScanner::stepLimit(qsizetype length)
{
    return t_stepLimit > 0 ? t_stepLimit : IcuRegex::defaultTimeLimit + int(length / 1000);
}

void SecretScanner::noteStop(const IcuRegex::Matcher &matcher)
{
    if (matcher.timedOut())
        t_stopped = true;
}

bool SecretScanner::found(const IcuRegex &regex, QStringView text)
{
    IcuRegex::Matcher matcher = regex.matcher(text, stepLimit(text.size()));
    return found(matcher);
}

bool SecretScanner::found(IcuRegex::Matcher &matcher)
{
    const bool match = matcher.next().has_value();
    noteStop(matcher);
    return match;
}

bool SecretScanner::foundAtStart(IcuRegex::Matcher &matcher)
{
    const bool match = matcher.lookingAt().has_value();
    noteStop(matcher);
    return match;
}

SecretScanner::Result SecretScanner::mask(const QString &text) const
{
    Result result;
    result.findings = findings(text, &result.complete, true, m_stepLimit);
    if (result.findings.empty()) {
        result.text = text;
        return result;
    }
    // The ranges never overlap, so the copy is spliced front to back in one pass.
    qsizetype size = text.size();
    for (const Finding &finding : result.findings)
        size += finding.replacement.size() - finding.range.length;
    result.text.reserve(size);
    qsizetype last = 0;
    for (const Finding &finding : result.findings) {
        result.text += QStringView(text).mid(last, finding.range.location - last);
        result.text += finding.replacement;
        last = finding.range.end();
    }
    result.text += QStringView(text).mid(last);
    return result;
}

namespace {

// The pattern with every character class repeated at least N times and open above ("[...]{N,}")
// written as N times, then any number more ("[...]{N}[...]*"): the same matches, but the engine
// keeps a saved state for every character of a counted repeat, and on a long run of key
// characters (a megabyte of them) it runs out of room and stops, where the plain repeat that
// follows takes a run of any length in one step.
QString expandedOpenRepeats(const QString &pattern)
{
    QString out;
    out.reserve(pattern.size() + 32);
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < n) {
            out += pattern.mid(i, 2);
            i += 2;
            continue;
        }
        if (c != u'[') {
            out += c;
            ++i;
            continue;
        }
        // A class, nested classes and escapes included.
        qsizetype j = i + 1;
        int depth = 1;
        if (j < n && pattern[j] == u'^')
            ++j;
        if (j < n && pattern[j] == u']')
            ++j;
        while (j < n && depth > 0) {
            if (pattern[j] == u'\\')
                j += 2;
            else {
                if (pattern[j] == u'[')
                    ++depth;
                else if (pattern[j] == u']')
                    --depth;
                ++j;
            }
        }
        const QString set = pattern.mid(i, j - i);
        out += set;
        i = j;
        // "{N,}" not made lazy or possessive.
        if (i < n && pattern[i] == u'{') {
            qsizetype k = i + 1;
            while (k < n && pattern[k].isDigit())
                ++k;
            if (k > i + 1 && k + 1 < n && pattern[k] == u',' && pattern[k + 1] == u'}'
                && (k + 2 >= n || (pattern[k + 2] != u'?' && pattern[k + 2] != u'+'))) {
                out += QLatin1Char('{') + pattern.mid(i + 1, k - i - 1) + QLatin1Char('}') + set + QLatin1Char('*');
                i = k + 2;
            }
        }
    }
    return out;
}

} // namespace

const IcuRegex &SecretScanner::compiled(const QString &pattern, unsigned flags)
{
    // Every expression lives here until the process ends; the tables that use them may be built
    // from several threads at once.
    static std::mutex mutex;
    static std::deque<IcuRegex> expressions;
    const std::lock_guard<std::mutex> lock(mutex);
    const IcuRegex &regex = expressions.emplace_back(expandedOpenRepeats(pattern), flags);
    if (!regex.isValid())
        qFatal("SecretScanner: pattern does not compile: %s", qPrintable(regex.errorString()));
    return regex;
}

SecretScanner::AnyCase SecretScanner::compiledAnyCase(const QString &pattern, unsigned flags)
{
    return { &compiled(pattern, flags | IcuRegex::CaseInsensitive), &compiled(pattern, flags) };
}

IcuRegex::Matcher &SecretScanner::reusableMatcher(const IcuRegex &regex, QStringView text)
{
    thread_local std::unordered_map<const IcuRegex *, IcuRegex::Matcher> matchers;
    auto it = matchers.find(&regex);
    if (it == matchers.end())
        return matchers.emplace(&regex, regex.matcher(text)).first->second;
    it->second.reset(text);
    return it->second;
}

SecretScanner::CharTable SecretScanner::table(QStringView characters)
{
    CharTable out {};
    for (QChar c : characters) {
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
    for (const auto &entry : tables) {
        if (entry.first == characters)
            return entry.second;
    }
    qFatal("SecretScanner: no shared table for this character set");
}

bool SecretScanner::preceded(qsizetype location, QStringView text, const CharTable &table)
{
    if (location < 1 || location > text.size())
        return false;
    const char16_t before = text[location - 1].unicode();
    return before < 128 && table[before];
}

QStringView SecretScanner::trimmedBlanks(QStringView value)
{
    // Spaces and tabs: the space separators and U+0009, no line breaks.
    return trimmedBy(value, [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; });
}
