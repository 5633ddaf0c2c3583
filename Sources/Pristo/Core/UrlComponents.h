#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// A web link split into its parts, each kept exactly as written, percent-encoding and letter case
// included, so that a cleaned link comes back character for character except for what the cleaner
// removed. (QUrl normalises what it parses, which would change links in ways nobody asked for.)
//
// Parsing follows RFC 3986 strictly: a link with a character that has no place in it (a space, a
// non-ASCII letter, a stray "%", "[" outside an IPv6 host, "|", ...) does not parse and is left
// alone.
struct UrlComponents
{
    struct QueryItem
    {
        QString name;
        std::optional<QString> value; // absent when the item has no "="
        bool operator==(const QueryItem &) const = default;
    };

    QString scheme;
    bool hasAuthority = false; // "//" followed the scheme
    std::optional<QString> user; // user information before "@"
    QString host; // as written, percent-encoded
    std::optional<QString> port;
    QString path;
    std::optional<QString> query; // after "?"
    std::optional<QString> fragment; // after "#"

    static std::optional<UrlComponents> parse(QStringView text);
    QString toString() const;

    QString decodedHost() const; // percent-decoded (as written when that fails)
    QString decodedPath() const;
    // The query split at "&" and the first "=" of each piece, encoding kept.
    std::vector<QueryItem> percentEncodedQueryItems() const;
    // The same with names and values percent-decoded; a value that does not decode is absent.
    std::vector<QueryItem> queryItems() const;
    // Replaces the query with these items; no items remove the query and its "?".
    void setPercentEncodedQueryItems(const std::vector<QueryItem> &items);

    // Percent-decodes UTF-8; nothing when an escape is malformed or the bytes are not UTF-8.
    static std::optional<QString> percentDecoded(QStringView text);

    bool operator==(const UrlComponents &) const = default;
};
