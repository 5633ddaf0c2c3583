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
// removed. Only short texts that are recognisably commands are touched, and text inside quotes
// (a sentence in an echo, a commit message) is the user's own and stays exactly as it is.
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

    static const QSet<QString> &commands();
    static const QHash<char16_t, char16_t> &quotes(); // typographic quote to straight quote
    static const QSet<char16_t> &spaces(); // become U+0020
    static const QSet<char32_t> &invisible(); // deleted
};
