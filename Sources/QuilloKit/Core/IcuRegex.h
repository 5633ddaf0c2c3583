#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexMatcher;
class RegexPattern;
class UnicodeString;
U_NAMESPACE_END

// An ICU regular expression, compiled once and shared by every search (the patterns of the
// design are written in ICU's syntax). Offsets are UTF-16 code units of the searched text, the
// same units as QString. Every search runs under a step limit, so no input can make a pattern
// run away; a search that hits it reports timedOut() and finds nothing further.
class IcuRegex
{
public:
    // ICU flags (UREGEX_CASE_INSENSITIVE, UREGEX_MULTILINE, ...) as their numeric values.
    enum Flag : unsigned {
        CaseInsensitive = 2,
        Comments = 4,
        DotAll = 32,
        Multiline = 8,
    };

    struct Match
    {
        qsizetype start = -1;
        qsizetype end = -1;
        // Per capturing group, 1-based in ICU, stored 0-based here (group 1 is groups[0]); -1 when
        // the group took no part in the match.
        std::vector<std::pair<qsizetype, qsizetype>> groups;

        qsizetype length() const { return end - start; }
        bool hasGroup(int group) const;
        qsizetype groupStart(int group) const;
        qsizetype groupEnd(int group) const;
        QStringView captured(QStringView text, int group = 0) const;
    };

    // One pass over one text; keep it while walking its matches. The text must outlive it.
    class Matcher
    {
    public:
        Matcher(Matcher &&) noexcept;
        Matcher &operator=(Matcher &&) noexcept;
        ~Matcher();

        // The next match after the previous one (from the start on the first call).
        std::optional<Match> next();
        // The first match starting at or after `from`; the walk goes on from there.
        std::optional<Match> findFrom(qsizetype from);
        // Whether the whole text matches; whether the text starts with a match.
        bool matchesWhole();
        std::optional<Match> lookingAt();
        // A match that starts exactly at `from` and ends by `to`; look-arounds, "^" and "$" still
        // see the text outside [from, to).
        std::optional<Match> lookingAt(qsizetype from, qsizetype to);
        bool timedOut() const { return m_timedOut; }
        // Starts over on another text (not copied: it must outlive the matcher), keeping the
        // compiled matcher, which is cheaper than a new one for many short texts.
        void reset(QStringView text);

    private:
        friend class IcuRegex;
        Matcher();
        std::optional<Match> current();
        // The current match when a search with this outcome found one; nothing when it did not or failed.
        std::optional<Match> currentIf(bool found, int status);
        bool check(int status);

        std::unique_ptr<icu::UnicodeString> m_text;
        std::unique_ptr<icu::RegexMatcher> m_matcher;
        bool m_timedOut = false;
    };

    // Step limit of every search, in ICU's units (roughly milliseconds of matching).
    static constexpr int defaultTimeLimit = 200;

    explicit IcuRegex(const QString &pattern, unsigned flags = 0);
    ~IcuRegex();
    IcuRegex(IcuRegex &&) noexcept;
    IcuRegex &operator=(IcuRegex &&) noexcept;

    bool isValid() const { return m_pattern != nullptr; }
    const QString &errorString() const { return m_error; }
    const QString &pattern() const { return m_source; }

    // A matcher over `text` (not copied: it must outlive the matcher).
    Matcher matcher(QStringView text, int timeLimit = defaultTimeLimit) const;

    std::optional<Match> firstMatch(QStringView text, qsizetype from = 0) const;
    bool contains(QStringView text) const { return firstMatch(text).has_value(); }
    bool matchesWhole(QStringView text) const;
    std::vector<Match> allMatches(QStringView text) const;

    // Replaces every match with what `replacement` makes of it.
    template<typename Replacer>
    QString replaceAll(QStringView text, Replacer &&replacement) const
    {
        QString out;
        qsizetype last = 0;
        for (const Match &m : allMatches(text)) {
            out += text.mid(last, m.start - last);
            out += replacement(m);
            last = m.end;
        }
        out += text.mid(last);
        return out;
    }

private:
    QString m_source;
    QString m_error;
    std::unique_ptr<icu::RegexPattern> m_pattern;
};
