#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// Repairs a shell command copied out of a chat app, a document or a web page: typographic quotes
// become straight ones, a dash that stood for "--" becomes "--" again, "…" becomes "...", unusual
// spaces become plain ones, invisible characters go, and the prompt of the page ("$ ", "% ") is
// removed. Only short texts that are recognisably commands are touched. Inside quotes (a sentence
// in an echo, a commit message, JSON for curl) the prose punctuation is the user's own and stays:
// dashes, ellipses, apostrophes in words, joiners. What neither the shell nor JSON takes is mended
// there too: unusual spaces, zero width spaces and byte order marks, and typographic quotes whose
// straight form the shell reads as text where they stand.
struct CommandFixer
{
    struct Result
    {
        QString text;
        QStringList parts; // one sentence per kind of repair
        bool operator==(const Result &) const = default;
    };

    std::optional<Result> fix(const QString &text) const;

    // Characters before the line's prompt ends: its leading spaces and "$ " or "% ", or 0.
    static qsizetype promptLength(QStringView line);

    // Whether each code unit stands between two quotes that pair up as the shell pairs them once
    // typographic quotes are straight (the quotes themselves are not inside).
    static std::vector<bool> quotedUnits(QStringView text);
    // The same, with the straight quote each code unit stands between ('\'' or '"'), or 0.
    static std::vector<char16_t> enclosingQuotes(QStringView text);

    static const QSet<QString> &commands();
    static const QHash<char16_t, char16_t> &quotes(); // typographic quote to straight quote
    static const QSet<char16_t> &spaces(); // become U+0020
    static const QSet<char32_t> &invisible(); // deleted
};
