#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

class IcuRegex;

// Turns Markdown copied out of AI chat apps (and, when the user allows it, web browsers) into plain
// text: removes bold, italic and code marks, heading marks, fences and rules, writes links out as
// their text followed by the address, turns list markers into bullets and optionally replaces em
// dashes. It first decides whether the text is Markdown at all, and leaves alone any text that
// holds code outside fences.
struct MarkdownFlattener
{
    struct Result
    {
        QString text;
        QStringList parts; // one sentence per kind of change
        bool operator==(const Result &) const = default;
    };

    bool replacesEmDashes = false;

    std::optional<Result> flatten(const QString &text) const;

    // Ids of the browsers whose copies may be flattened (the AI chat apps are the kit's HostApps).
    static const QSet<QString> &browsers();
    static const QStringList &codeStarts();

    // Whether a trimmed line is code.
    static bool looksLikeCode(QStringView line);
    // One line with its links written out and its bold, italic and code marks removed.
    static QString inlineMarks(QStringView line);
    // Every match of `pattern` replaced by what `transform` makes of its capture groups (group 0
    // first; a group that took no part gives an empty string).
    static QString replace(const IcuRegex &pattern, QStringView text,
                           const std::function<QString(const QStringList &groups)> &transform);
};
