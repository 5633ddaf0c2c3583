#pragma once

#include "IcuRegex.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NGrams;
class TextLines;

// Finds secrets (API keys, tokens, passwords, private keys, credentials in URLs, connection
// strings and headers) in clipboard text and makes a masked copy of it. Nine passes run in a fixed
// order over one shared set of claims: a finding is kept only when no earlier finding covers any
// of its text, so the earlier pass (and inside a pass the earlier rule, then the match further
// left) wins. Offsets and lengths are UTF-16 code units of the scanned text. The scanner keeps no
// state; its expressions and tables are built once, on first use, and are only read afterwards,
// so it may be used from any thread.
class SecretScanner {
public:
    enum class Kind {
        privateKey,
        awsAccessKey,
        awsSecretKey,
        github,
        gitlab,
        slackToken,
        slackWebhook,
        stripe,
        stripeWebhook,
        openAI,
        anthropic,
        googleAPI,
        googleOAuth,
        sendGrid,
        twilio,
        npm,
        pypi,
        huggingFace,
        shopify,
        digitalOcean,
        telegram,
        discordWebhook,
        jwt,
        azure,
        urlPassword,
        password,
        apiKey,
        token,
        clientSecret,
        secret,
        authHeader,
        cookie,
        dsn,
        kubernetesSecret,
    };
    static constexpr int kindCount = 34;

    // Every kind in declaration order.
    static const std::array<Kind, kindCount> &allKinds();
    // The case name ("privateKey"), and the text the user is shown ("private key").
    static QString rawValue(Kind kind);
    static QString label(Kind kind);

    struct Range {
        qsizetype location = 0;
        qsizetype length = 0;

        qsizetype end() const { return location + length; }
        bool operator==(const Range &) const = default;
    };

    struct Finding {
        Range range;
        Kind kind = Kind::secret;
        QString replacement;
        QString label;

        bool operator==(const Finding &) const = default;
    };

    struct Result {
        QString text;
        std::vector<Finding> findings; // by location, ascending
        // False when an expression stopped at its step limit, so that part of the text may not
        // have been checked: the findings are then no proof that the rest is clean.
        bool complete = true;

        // The distinct labels, in the order of their first finding in the text.
        QStringList labels() const;
    };

    // Longer texts are not scanned at all.
    static constexpr qsizetype maximumLength = 1000000;

    // `stepLimit`: the step limit of each search of a scan, in the expressions' units; 0 for the
    // usual one, which grows with the length of the text. A small one makes a long text too much
    // for the searches, which is how a scan that could not finish is shown.
    explicit SecretScanner(int stepLimit = 0)
        : m_stepLimit(stepLimit)
    {
    }

    // Every finding, in the order it was claimed (pass order, then order inside the pass).
    // `complete`, when given, tells whether every pass ran to its end.
    std::vector<Finding> scan(const QString &text, bool *complete = nullptr) const;
    Result mask(const QString &text) const;

    // The kind of a key name that ends in a sensitive word ("DB_PASSWORD"), or none.
    static std::optional<Kind> sensitiveKind(QStringView key);
    static QString lastWord(QStringView key);

    // The replacement of a private key's body, and the label of a URL password by its scheme.
    static QString privateKeyBody(QStringView body);
    static QString urlPasswordLabel(QStringView scheme);

    // The name/value syntax of the key-value pass, read by hand on text whose ASCII letters are in
    // lower case: whether `keyValueExpression()` finds a match from `from` within [from, to), and
    // that match (groups included).
    // The unquoted value read last: the value of a key that stands inside it ends where it
    // ends, so a line of keys whose values run into each other is read once, not once per key.
    struct ValueRun {
        qsizetype start = -1;
        qsizetype end = -1; // where the run stops
        qsizetype to = -1; // the bound it was read with
    };
    static bool readKeyValue(
        QStringView lowered, qsizetype from, qsizetype to, IcuRegex::Match &match, ValueRun *run = nullptr);
    // Whether the rest of a key name, then an assignment, follows `from`: the look-ahead of the
    // expressions of `keyAnchorExpressions()`, each its word followed by it.
    static bool keyFollows(QStringView lowered, qsizetype from);
    // The expressions the two readings stand in for, in their plain forms (for lower-cased text).
    static const IcuRegex &keyValueExpression();
    static std::vector<std::pair<QString, const IcuRegex *>> keyAnchorExpressions();

    // Shared value tests. A value is a placeholder (not a secret) when, trimmed of blanks, it is
    // empty, starts with a whole-value placeholder form, or holds a placeholder mark anywhere.
    static bool isPlaceholder(QStringView value);
    // The same answer from the placeholder expressions alone, without the quick test that
    // settles most values first.
    static bool isPlaceholderByExpressions(QStringView value);
    static bool isConfigPrefix(QStringView prefix, QStringView separator);
    // The logfmt test of `isConfigPrefix` (the text before a key is NAME=value items, each
    // followed by white space), answered for the keys of one line as they come, reading the line
    // once instead of the whole text before each key again.
    class LogfmtLine {
    public:
        explicit LogfmtLine(QStringView text)
            : m_text(text)
        {
        }
        // For the text from `lineStart` up to `at`, followed by a space.
        bool itemsBefore(qsizetype lineStart, qsizetype at);

    private:
        QStringView m_text;
        qsizetype m_lineStart = -1;
        qsizetype m_at = -1;
        unsigned m_states = 0;
    };
    // `logfmt` answers the logfmt test for `prefix`, asked only when the others fail.
    template <typename Logfmt>
    static bool isConfigPrefix(QStringView prefix, QStringView separator, Logfmt &&logfmt)
    {
        if (isConfigWordOrMark(prefix))
            return true;
        if (logfmt())
            return true;
        return isListItemPrefix(prefix, separator);
    }
    // The character classes `\s` and `\w` of the expressions, for hand readings.
    static bool isRegexSpace(char32_t c);
    static bool isRegexWord(char32_t c);
    static bool isAllowedRest(QStringView rest);
    static bool hasGeneratedDottedPart(QStringView value);
    static bool looksRandom(QStringView value);
    // Whether a value reads as a file path ("/etc/app/key", "~/", "./", "../"): base64 key
    // material that happens to begin with "/" does not.
    static bool looksLikePath(QStringView value);
    static bool alreadyMasked(QStringView text);
    static bool isTypeWord(QStringView value);
    static bool isCodeWord(QStringView value);
    static bool hasCodeShape(QStringView value);
    // The same answer from the expression itself, that `hasCodeShape` reads by hand.
    static bool hasCodeShapeByExpression(QStringView value);
    // The two halves of `hasCodeShape` on a value without line breaks: where the first code mark
    // (an opening bracket, "->", "::") at or after `from` starts (-1: none), and the tests of
    // its ends and of its whole.
    static qsizetype codeMarkAt(QStringView value, qsizetype from);
    static bool hasCodeShapeEnds(QStringView value);
    static QStringView unquote(QStringView value);
    static Range trim(Range range, QStringView text);

    // An expression of the scanner: compiled once and kept for the life of the process; one that
    // does not compile is a programming error and stops the process.
    static const IcuRegex &compiled(const QString &pattern, unsigned flags = 0);
    static const IcuRegex &compiled(const char *pattern, unsigned flags = 0)
    {
        return compiled(QString::fromUtf8(pattern), flags);
    }
    // An expression matched in any letter case, compiled twice: as written with the
    // case-insensitive flag, and plain for the text with its ASCII letters in lower case (its
    // literal letters are written in lower case). The second finds the same matches faster
    // whenever the text holds no character that folds to ASCII letters.
    struct AnyCase {
        const IcuRegex *anyCase = nullptr;
        const IcuRegex *lowered = nullptr;
    };
    static AnyCase compiledAnyCase(const QString &pattern, unsigned flags = 0);
    static AnyCase compiledAnyCase(const char *pattern, unsigned flags = 0)
    {
        return compiledAnyCase(QString::fromUtf8(pattern), flags);
    }

    // For the passes: where the matches of an expression can start: every match begins with one of `literals`
    // (or `backMin` to `backMax` units before one). Trying the expression only there, found by
    // plain literal search, gives the same matches as its own walk over the whole text.
    struct Starts {
        std::vector<QString> literals; // in lower case when `foldCase`
        bool foldCase = false;
        int backMin = 0;
        int backMax = 0;
        // When the expression reads a run of these characters from its start, then needs what
        // none of them is: where it fails, it fails at every later start inside that run, which
        // is passed over rather than read again from each (a megabyte of "eyJ" once took minutes).
        const std::array<bool, 128> *failedRun = nullptr;
    };
    // ASCII membership table of a character set (units of 128 or more are ignored).
    using CharTable = std::array<bool, 128>;
    static CharTable table(QStringView characters);

    static constexpr QStringView wordChars = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz_-";
    static constexpr QStringView lettersAndDigits = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";
    static constexpr QStringView upperAndDigits = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static constexpr QStringView lettersDigitsAndColon
        = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz:";
    static constexpr QStringView keyChars = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz_.-";
    static constexpr QStringView quotes = u"\"'";

    // Eight U+2022 BULLET characters, and the notice that replaces a private key's body.
    static constexpr QStringView bulletMask = u"\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
    static constexpr QStringView privateKeyNotice
        = u"\u2022\u2022\u2022\u2022 private key masked by Veilo \u2022\u2022\u2022\u2022";

private:
    // The working state of one scan: what is claimed so far, and views of the text that several
    // passes share (built on first use).
    class Claims {
    public:
        explicit Claims(QStringView text);
        ~Claims();

        // Records a finding unless its range is empty or overlaps an earlier one.
        void claim(Range range, Kind kind, const QString &replacement, const QString &label);
        // Records `range` with the kind, replacement and label of an earlier finding, unless
        // refused as above.
        void claimLike(Range range, quint32 earlier);
        // Whether a claim of `range` would be refused: a pass asks before costly checks.
        bool refuses(Range range) const;

        // The findings claimed so far, in the order they were claimed. A paste may hold a
        // hundred thousand of them: each is kept as its range and kind with the numbers of its
        // replacement and label among the strings claimed (most findings share the bullets and
        // their kind's label), and made a `Finding` only at the end.
        struct Claimed {
            quint32 location = 0; // texts are at most `maximumLength` units
            quint32 length = 0;
            quint32 replacement = 0;
            quint32 label = 0;
            Kind kind = Kind::secret;

            Range range() const { return { location, length }; }
        };
        const std::vector<Claimed> &claimed() const { return m_work.claimed; }
        // Every finding, shifted by `offset`, by location when `byLocation` (else as claimed).
        std::vector<Finding> findings(qsizetype offset, bool byLocation);

        const TextLines &lines();
        const NGrams &grams();
        const NGrams &foldedGrams(); // of the case-folded text, for case-insensitive words
        // The text with ASCII letters in lower case and the characters that fold to one ASCII
        // letter (U+212A KELVIN SIGN, U+017F LONG S) as that letter (same offsets), and whether
        // it holds a character that folds to several characters among them ASCII letters
        // (U+00DF to "ss", U+FB01 to "fi"), in which case a lower-case search does not see every
        // case-insensitive match.
        QStringView lowered();
        bool foldSensitive();

        // Where literal searches run: the text (or its lowered form), with the same as bytes
        // (ASCII kept, every other unit one byte outside ASCII), which are searched much faster
        // for the scanner's ASCII literals.
        struct Haystack {
            QStringView text;
            const QByteArray *bytes = nullptr;
            const NGrams *grams = nullptr; // a literal this rules out is not searched for

            qsizetype find(QStringView literal, qsizetype from) const;
        };
        Haystack plain();
        Haystack folded();

        // What a scan writes as it goes, kept by each thread from one scan to the next up to a
        // bound: a paste dense with findings would otherwise fill megabytes of fresh memory,
        // and the system's handing over of fresh pages costs more than the scan's own work.
        struct Work {
            std::vector<Claimed> claimed;
            std::vector<Claimed> merged; // where the findings are merged by location
            std::vector<QString> strings;
            std::vector<std::vector<quint64>> covered;
        };

    private:
        static Work &threadWork();
        quint32 stringIndex(const QString &string);

        QStringView m_text;
        Work &m_work;
        // The strings claimed last, by where their characters are kept: the scan holds each
        // string it keeps, so the same place and size is the same string.
        struct Recent {
            const QChar *data = nullptr;
            qsizetype size = -1;
            quint32 index = 0;
        };
        std::array<Recent, 16> m_recent;
        // One bit for every unit of the text that a finding covers, and above it levels of one
        // bit for every word of the level below that has a bit set: whether a range holds a
        // claimed unit is answered in a few words however long the range, and claiming costs
        // one bit for every unit at most, where a tree of ranges took a node for every finding.
        // They are kept in `m_work.covered`.
        bool anyCovered(qsizetype from, qsizetype to) const;
        void cover(qsizetype from, qsizetype to);
        qsizetype m_coveredEnd = 0; // where the last claimed range ends
        std::unique_ptr<TextLines> m_lines;
        std::unique_ptr<NGrams> m_grams;
        std::unique_ptr<NGrams> m_foldedGrams;
        QString m_lowered;
        bool m_haveLowered = false;
        bool m_foldSensitive = false;
        QByteArray m_bytes;
        QByteArray m_loweredBytes;
    };

    using MatchCallback = std::function<void(const IcuRegex::Match &)>;
    static void eachFrom(
        const IcuRegex &regex, QStringView text, Claims &claims, const Starts &starts, const MatchCallback &callback);
    static void eachFrom(
        const AnyCase &regex, QStringView text, Claims &claims, const Starts &starts, const MatchCallback &callback);
    static void walkStarts(const IcuRegex &regex, QStringView matchText, const Claims::Haystack &haystack,
        const Starts &starts, const MatchCallback &callback);

    // The first place at or after `from` in [from, end) where a search finds something (-1: none),
    // kept for the values of one run: the values of keys that stand inside an earlier value are
    // its tails, and a tail that starts at or before the place found finds the same place.
    struct TailSearch {
        qsizetype end = -1;
        qsizetype from = -1;
        qsizetype found = -1;

        template <typename Find> qsizetype next(qsizetype v, qsizetype e, Find &&find)
        {
            if (e == end && v >= from && (found < 0 || v <= found))
                return found;
            end = e;
            from = v;
            found = find(v, e);
            return found;
        }
    };
    struct TailSearches {
        TailSearch nonAscii, foldsToSeveral, sameCharacter, nonFiller, codeMark, placeholderLowered, placeholderAnyCase, lower, upper, digit;
    };
    // The placeholder test of the unquoted value [v, end) of a text without characters that fold
    // to ASCII letters (so the value holds no blank or line break), reading each run once.
    static bool isPlaceholderTail(
        QStringView text, QStringView lowered, qsizetype v, qsizetype end, TailSearches &tails);

    // The scan of `scan` and `mask`: the findings as claimed, or by location.
    static std::vector<Finding> findings(const QString &text, bool *complete, bool byLocation, int stepLimit);
    int m_stepLimit = 0;

    struct Memo;
    static void keyValue(const IcuRegex::Match &match, QStringView text, Claims &claims, Memo &memo);

    // Where a key that ends a line wrapped by a terminal ends: past the key material that goes on
    // at the start of the lines after it, when `regex` takes the key with it; else its own end.
    static qsizetype wrappedKeyEnd(QStringView text, Claims &claims, const IcuRegex &regex, Range key);

    // The nine passes, in scan order.
    static void privateKeys(QStringView text, Claims &claims);
    static void knownTokens(QStringView text, Claims &claims);
    static void urlCredentials(QStringView text, Claims &claims);
    static void connectionStrings(QStringView text, Claims &claims);
    static void headers(QStringView text, Claims &claims);
    static void cliFlags(QStringView text, Claims &claims);
    static void kubernetesSecrets(QStringView text, Claims &claims);
    static void envNameValuePairs(QStringView text, Claims &claims);
    static void keyValues(QStringView text, Claims &claims);
    // Last: every other occurrence of a value found, as it stands and as escaped JSON holds it.
    static void repeatedValues(QStringView text, Claims &claims);
    static constexpr qsizetype minimumRepeatedValue = 4;

    // Calls `callback` on every match of `regex` over the whole text, left to right.
    template <typename Callback> static void each(const IcuRegex &regex, QStringView text, Callback &&callback)
    {
        IcuRegex::Matcher matcher = regex.matcher(text, stepLimit(text.size()));
        while (auto match = matcher.next())
            callback(*match);
        noteStop(matcher);
    }
    // The step limit of a search over `length` units: one linear match over a long text takes
    // more steps than the default allows, which is meant to stop runaway matches on short ones.
    static int stepLimit(qsizetype length);
    // A search that stops at its step limit ends the scan's claim to be complete: every search
    // of a scan reports here, and the scan reads the answer at its end.
    static void noteStop(const IcuRegex::Matcher &matcher);
    static bool found(const IcuRegex &regex, QStringView text);
    static bool found(IcuRegex::Matcher &matcher);
    static bool foundAtStart(IcuRegex::Matcher &matcher);

    static const CharTable &sharedTable(QStringView characters);
    // A matcher of `regex` kept for this thread and pointed at `text`: the value tests run for
    // every candidate, and a new ICU matcher each time costs more than the match itself.
    static IcuRegex::Matcher &reusableMatcher(const IcuRegex &regex, QStringView text);
    static bool preceded(qsizetype location, QStringView text, const CharTable &table);
    static bool isConfigWordOrMark(QStringView prefix);
    static bool isListItemPrefix(QStringView prefix, QStringView separator);
    static QStringView trimmedBlanks(QStringView value);
    static const QString &bullets(); // the bullet mask, shared by the findings
    // User-perceived characters, counted up to `atMost`.
    static qsizetype characterCount(QStringView value, qsizetype atMost = maximumLength);
};
