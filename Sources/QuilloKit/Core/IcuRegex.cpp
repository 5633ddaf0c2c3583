/*
 * Compiles a pattern through ICU and walks its matches over Qt text. matcher() binds the compiled
 * pattern to an alias of the caller's text, and the one-shot searches each make such a matcher for
 * themselves. A search passes its outcome and status to currentIf(), which turns ICU's position
 * into a Match. Failures surface as empty results: an invalid pattern yields a matcher that finds
 * nothing, and a search stopped by a limit blocks later ones until reset().
 */
#include "IcuRegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

// Group 0 is the whole match, so a default Match, with start -1, has no group at all.
bool IcuRegex::Match::hasGroup(int group) const
{
    if (group == 0)
        return start >= 0;
    return group > 0 && group <= int(groups.size()) && groups[group - 1].first >= 0;
}

qsizetype IcuRegex::Match::groupStart(int group) const
{
    if (group == 0)
        return start;
    return group > 0 && group <= int(groups.size()) ? groups[group - 1].first : -1;
}

qsizetype IcuRegex::Match::groupEnd(int group) const
{
    if (group == 0)
        return end;
    return group > 0 && group <= int(groups.size()) ? groups[group - 1].second : -1;
}

// With group 1 at (3, 7) this is text.mid(3, 4). Pass the same text that was searched, since a
// Match holds only offsets.
QStringView IcuRegex::Match::captured(QStringView text, int group) const
{
    if (!hasGroup(group))
        return {};
    return text.mid(groupStart(group), groupEnd(group) - groupStart(group));
}

// Defaulted here, where the ICU types are complete, because unique_ptr needs that to delete them.
IcuRegex::Matcher::Matcher() = default;
IcuRegex::Matcher::Matcher(Matcher &&) noexcept = default;
IcuRegex::Matcher &IcuRegex::Matcher::operator=(Matcher &&) noexcept = default;
IcuRegex::Matcher::~Matcher() = default;

bool IcuRegex::Matcher::check(int status)
{
    // Running out of backtracking stack counts as a time-out too. The flag stays set, so the
    // searches give up at once until reset().
    if (status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW)
        m_timedOut = true;
    return U_SUCCESS(static_cast<UErrorCode>(status));
}

std::optional<IcuRegex::Match> IcuRegex::Matcher::current()
{
    UErrorCode status = U_ZERO_ERROR;
    Match m;
    // ICU calls do nothing once status holds a failure, so one check after the loop covers them
    // all.
    m.start = m_matcher->start(status);
    m.end = m_matcher->end(status);
    const int count = m_matcher->groupCount();
    m.groups.reserve(count);
    for (int g = 1; g <= count; ++g)
        m.groups.emplace_back(m_matcher->start(g, status), m_matcher->end(g, status));
    if (!check(status))
        return std::nullopt;
    return m;
}

std::optional<IcuRegex::Match> IcuRegex::Matcher::currentIf(bool found, int status)
{
    if (!check(status) || !found)
        return std::nullopt;
    return current();
}

std::optional<IcuRegex::Match> IcuRegex::Matcher::next()
{
    if (!m_matcher || m_timedOut)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m_matcher->find(status);
    return currentIf(found, status);
}

std::optional<IcuRegex::Match> IcuRegex::Matcher::findFrom(qsizetype from)
{
    // A start equal to the length is allowed, since an empty match can sit at the very end.
    if (!m_matcher || m_timedOut || from < 0 || from > m_text->length())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m_matcher->find(from, status);
    return currentIf(found, status);
}

bool IcuRegex::Matcher::matchesWhole()
{
    if (!m_matcher || m_timedOut)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const bool matched = m_matcher->matches(status);
    return check(status) && matched;
}

std::optional<IcuRegex::Match> IcuRegex::Matcher::lookingAt()
{
    if (!m_matcher || m_timedOut)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const bool matched = m_matcher->lookingAt(status);
    return currentIf(matched, status);
}

void IcuRegex::Matcher::reset(QStringView text)
{
    m_timedOut = false;
    if (!m_matcher)
        return;
    auto alias = std::make_unique<icu::UnicodeString>(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    // The matcher refers to its text, so it moves to the new alias before the old one is freed by
    // the assignment below.
    m_matcher->reset(*alias);
    m_text = std::move(alias);
}

std::optional<IcuRegex::Match> IcuRegex::Matcher::lookingAt(qsizetype from, qsizetype to)
{
    if (!m_matcher || m_timedOut || from < 0 || to < from || to > m_text->length())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    m_matcher->region(from, to, status);
    // Transparent bounds let look-arounds see past the region; without anchoring bounds "^" and
    // "$" don't match merely at its edges.
    m_matcher->useTransparentBounds(true);
    m_matcher->useAnchoringBounds(false);
    if (!check(status))
        return std::nullopt;
    const bool matched = m_matcher->lookingAt(status);
    return currentIf(matched, status);
}

IcuRegex::IcuRegex(const QString &pattern, unsigned flags) : m_source(pattern)
{
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString source(false, reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()));
    m_pattern.reset(icu::RegexPattern::compile(source, flags, parseError, status));
    if (U_FAILURE(status)) {
        // A null pattern is what isValid() and matcher() test for.
        m_pattern.reset();
        m_error = QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(u_errorName(status))).arg(parseError.offset);
    }
}

IcuRegex::~IcuRegex() = default;
IcuRegex::IcuRegex(IcuRegex &&) noexcept = default;
IcuRegex &IcuRegex::operator=(IcuRegex &&) noexcept = default;

IcuRegex::Matcher IcuRegex::matcher(QStringView text, int timeLimit) const
{
    Matcher m;
    if (!m_pattern)
        return m;
    // An alias of the caller's UTF-16, not a copy.
    m.m_text = std::make_unique<icu::UnicodeString>(false, reinterpret_cast<const UChar *>(text.utf16()),
                                                     int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    m.m_matcher.reset(m_pattern->matcher(*m.m_text, status));
    if (U_FAILURE(status)) {
        m.m_matcher.reset();
        return m;
    }
    // Zero or less sets no time limit.
    if (timeLimit > 0)
        m.m_matcher->setTimeLimit(timeLimit, status);
    return m;
}

std::optional<IcuRegex::Match> IcuRegex::firstMatch(QStringView text, qsizetype from) const
{
    Matcher m = matcher(text);
    // On a fresh matcher next() already starts at 0; other offsets get findFrom()'s range check.
    return from == 0 ? m.next() : m.findFrom(from);
}

bool IcuRegex::matchesWhole(QStringView text) const
{
    Matcher m = matcher(text);
    return m.matchesWhole();
}

std::vector<IcuRegex::Match> IcuRegex::allMatches(QStringView text) const
{
    std::vector<Match> out;
    Matcher m = matcher(text);
    // A search that hits the limit ends the loop, leaving the matches found so far.
    while (auto match = m.next())
        out.push_back(std::move(*match));
    return out;
}
