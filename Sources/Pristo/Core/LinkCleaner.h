#pragma once

#include "UrlComponents.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// Rewrites a copy that is nothing but one web link: unwraps the redirect links of four services to
// the link they lead to, shortens a product link of the large online shop to its bare product path,
// and removes tracking parameters from the query. Works on strings and link parts only.
struct LinkCleaner
{
    struct Result
    {
        QString text;
        QStringList parts; // one sentence per change, in the order made
        bool operator==(const Result &) const = default;
    };

    // Query parameters removed only from links whose host is one of `hosts` or a sub-domain of one.
    struct SiteParameters
    {
        QStringList hosts;
        QSet<QString> names;
    };

    // Removed from every link (names compared in lower case; "utm_" parameters go as well).
    static const QSet<QString> &trackingParameters();
    static const std::vector<SiteParameters> &siteParameters();

    // The cleaned link and what changed, or nothing when the text is not a lone link or nothing
    // would change.
    std::optional<Result> clean(const QString &text) const;

    // The link a redirect leads to, with the name of the redirecting service.
    static std::optional<std::pair<UrlComponents, QString>> unwrap(const UrlComponents &components);
    static std::optional<UrlComponents> amazonShortLink(const UrlComponents &components);
};
