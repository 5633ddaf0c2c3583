/*
 * Splits a link by cutting parts off its front, in the order scheme, authority, path, query and
 * fragment, and gives up at the first part with a character it may not hold. toString() puts the
 * same parts back together with their delimiters. Optional parts tell "absent" from "present but
 * empty", so a bare "?" or "#" survives the round trip. The query item methods keep no state of
 * their own: they read `query` on each call, and the setter rewrites it.
 */
#include "UrlComponents.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QStringDecoder>

namespace {

bool isAlpha(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHex(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isUnreserved(QChar c)
{
    return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}

bool isSubDelimiter(QChar c)
{
    return QStringView(u"!$&'()*+,;=").contains(c);
}

// Every character is allowed by `allowed` or starts a well-formed percent escape.
template<typename Allowed>
bool isValid(QStringView part, Allowed allowed)
{
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part[i];
        if (c == u'%') {
            // An escape needs two more characters: in "a%41" the "%" is at 1 and 1 + 2 = 3 is
            // still inside the size of 4, while "a%4" fails.
            if (i + 2 >= part.size() || !isHex(part[i + 1]) || !isHex(part[i + 2]))
                return false;
            i += 2;
        } else if (!allowed(c)) {
            return false;
        }
    }
    return true;
}

bool isPathCharacter(QChar c)
{
    return isUnreserved(c) || isSubDelimiter(c) || c == u':' || c == u'@' || c == u'/';
}

bool isQueryCharacter(QChar c)
{
    return isPathCharacter(c) || c == u'?';
}

bool isValidScheme(QStringView scheme)
{
    if (scheme.isEmpty() || !isAlpha(scheme[0]))
        return false;
    for (QChar c : scheme) {
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

bool isValidHost(QStringView host)
{
    if (host.startsWith(u'[')) {
        // An IP literal: hexadecimal digits, colons and dots (and the "v" of a future version).
        if (!host.endsWith(u']') || host.size() < 3)
            return false;
        for (QChar c : host.mid(1, host.size() - 2)) {
            if (!isHex(c) && c != u':' && c != u'.' && c != u'v' && c != u'V')
                return false;
        }
        return true;
    }
    return isValid(host, [](QChar c) { return isUnreserved(c) || isSubDelimiter(c); });
}

} // namespace

std::optional<UrlComponents> UrlComponents::parse(QStringView text)
{
    UrlComponents url;
    const qsizetype colon = text.indexOf(u':');
    const qsizetype firstDelimiter = [&] {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (QStringView(u"/?#").contains(text[i]))
                return i;
        }
        return text.size();
    }();
    // A colon after the first "/", "?" or "#" belongs to a later part: in "/a:b" it stands at 2
    // and the slash at 0, so there is no scheme.
    if (colon < 0 || colon > firstDelimiter || !isValidScheme(text.first(colon)))
        return std::nullopt; // links always carry a scheme
    url.scheme = text.first(colon).toString();
    QStringView rest = text.mid(colon + 1);

    if (rest.startsWith(u"//")) {
        url.hasAuthority = true;
        rest = rest.mid(2);
        qsizetype end = 0;
        while (end < rest.size() && !QStringView(u"/?#").contains(rest[end]))
            ++end;
        QStringView authority = rest.first(end);
        rest = rest.mid(end);
        // Splitting at the last "@" puts an extra one into the user part, where the check refuses
        // it; "%40" passes.
        const qsizetype at = authority.lastIndexOf(u'@');
        if (at >= 0) {
            const QStringView user = authority.first(at);
            if (!isValid(user, [](QChar c) { return isUnreserved(c) || isSubDelimiter(c) || c == u':'; }))
                return std::nullopt;
            url.user = user.toString();
            authority = authority.mid(at + 1);
        }
        qsizetype portColon = authority.lastIndexOf(u':');
        // In "[::1]" the last colon is at 2, before the "]" at 4, so there is no port. In
        // "[::1]:80" it is at 5 and starts one.
        if (portColon >= 0 && authority.startsWith(u'[') && portColon < authority.lastIndexOf(u']'))
            portColon = -1; // a colon inside an IPv6 address
        if (portColon >= 0) {
            const QStringView port = authority.mid(portColon + 1);
            // An empty port passes and stays present, so the colon of "host:" is written back. The
            // digits remain text, which preserves leading zeros.
            for (QChar c : port) {
                if (!isDigit(c))
                    return std::nullopt;
            }
            url.port = port.toString();
            authority = authority.first(portColon);
        }
        if (!isValidHost(authority))
            return std::nullopt;
        url.host = authority.toString();
    }

    qsizetype pathEnd = 0;
    while (pathEnd < rest.size() && rest[pathEnd] != u'?' && rest[pathEnd] != u'#')
        ++pathEnd;
    const QStringView path = rest.first(pathEnd);
    if (!isValid(path, isPathCharacter))
        return std::nullopt;
    url.path = path.toString();
    rest = rest.mid(pathEnd);

    if (rest.startsWith(u'?')) {
        const qsizetype hash = rest.indexOf(u'#');
        // For "?a=1#x" the hash is at 4, so 3 characters are taken from 1 on: "a=1".
        const QStringView query = rest.mid(1, (hash < 0 ? rest.size() : hash) - 1);
        if (!isValid(query, isQueryCharacter))
            return std::nullopt;
        url.query = query.toString();
        rest = hash < 0 ? QStringView() : rest.mid(hash);
    }
    if (rest.startsWith(u'#')) {
        const QStringView fragment = rest.mid(1);
        // "#" is not in the allowed set, so a second one makes the link fail.
        if (!isValid(fragment, isQueryCharacter))
            return std::nullopt;
        url.fragment = fragment.toString();
    }
    return url;
}

QString UrlComponents::toString() const
{
    QString out = scheme + QLatin1Char(':');
    if (hasAuthority) {
        out += QLatin1String("//");
        if (user)
            out += *user + QLatin1Char('@');
        out += host;
        if (port)
            out += QLatin1Char(':') + *port;
    }
    out += path;
    if (query)
        out += QLatin1Char('?') + *query;
    if (fragment)
        out += QLatin1Char('#') + *fragment;
    return out;
}

std::optional<QString> UrlComponents::percentDecoded(QStringView text)
{
    if (!text.contains(u'%'))
        return text.toString();
    // Bytes are gathered first and decoded together, because one character can span several
    // escapes: "%C3%A9" is a single "é". A "+" stays a "+".
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype plain = 0;
    for (qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', plain)) {
        if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
            return std::nullopt;
        bytes.append(text.mid(plain, i - plain).toUtf8());
        bytes.append(char(text.mid(i + 1, 2).toUInt(nullptr, 16)));
        plain = i + 3;
    }
    bytes.append(text.mid(plain).toUtf8());
    // Stateless makes a sequence cut off at the end, such as "%C3" alone, an error instead of a
    // state kept for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() works lazily; the conversion to QString runs it, so it must come before hasError().
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

QString UrlComponents::decodedHost() const
{
    return percentDecoded(host).value_or(host);
}

// An escaped slash becomes a real one, "a%2Fb" giving "a/b", so the result no longer shows the
// original segments.
QString UrlComponents::decodedPath() const
{
    return percentDecoded(path).value_or(path);
}

std::vector<UrlComponents::QueryItem> UrlComponents::percentEncodedQueryItems() const
{
    std::vector<QueryItem> items;
    if (!query || query->isEmpty())
        return items;
    // Empty pieces are kept, so "a=1&&b" gives three items and can be joined again unchanged.
    // "a=b=c" has the value "b=c".
    for (QStringView piece : QStringView(*query).split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0)
            items.push_back({piece.toString(), std::nullopt});
        else
            items.push_back({piece.first(equals).toString(), piece.mid(equals + 1).toString()});
    }
    return items;
}

std::vector<UrlComponents::QueryItem> UrlComponents::queryItems() const
{
    std::vector<QueryItem> items = percentEncodedQueryItems();
    for (QueryItem &item : items) {
        // A name that does not decode stays as written, so each item keeps a name to match on.
        item.name = percentDecoded(item.name).value_or(item.name);
        if (item.value)
            item.value = percentDecoded(*item.value);
    }
    return items;
}

// Expects encoded items and escapes nothing. Passing decoded ones would change the query: "a&b",
// decoded from "a%26b", would read back as two items.
void UrlComponents::setPercentEncodedQueryItems(const std::vector<QueryItem> &items)
{
    if (items.empty()) {
        query.reset();
        return;
    }
    QStringList pieces;
    for (const QueryItem &item : items)
        pieces << (item.value ? item.name + QLatin1Char('=') + *item.value : item.name);
    query = pieces.join(u'&');
}
