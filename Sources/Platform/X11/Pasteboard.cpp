/*
 * Holds the clipboard code that needs no platform: an ordered list of type and data pairs, and
 * readers built on the virtual types() and data(). Lookups scan the list and take the first match.
 * text() and item() keep nothing, so each call reads the clipboard anew.
 */
#include "Pasteboard.h"

const QString Pasteboard::plainText = QStringLiteral("text/plain;charset=utf-8");
const QString Pasteboard::uriList = QStringLiteral("text/uri-list");
const QString Pasteboard::html = QStringLiteral("text/html");
const QString Pasteboard::rtf = QStringLiteral("text/rtf");
const QString Pasteboard::concealed = QStringLiteral("x-kde-passwordManagerHint");

QStringList PasteboardItem::types() const
{
    QStringList out;
    out.reserve(entries.size());
    for (const auto &entry : entries)
        out << entry.first;
    return out;
}

bool PasteboardItem::has(const QString &type) const
{
    return data(type).has_value();
}

std::optional<QByteArray> PasteboardItem::data(const QString &type) const
{
    for (const auto &entry : entries) {
        if (entry.first == type)
            return entry.second;
    }
    return std::nullopt;
}

void PasteboardItem::set(const QString &type, const QByteArray &data)
{
    // Replacing in place keeps the type's position and avoids a second entry for it.
    for (auto &entry : entries) {
        if (entry.first == type) {
            entry.second = data;
            return;
        }
    }
    entries.append({type, data});
}

std::optional<QString> Pasteboard::text() const
{
    const auto bytes = data(plainText);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

PasteboardItem Pasteboard::item() const
{
    PasteboardItem item;
    for (const QString &type : types()) {
        // A type listed by types() may have no data by now; it is left out rather than stored
        // empty.
        if (const auto bytes = data(type))
            item.entries.append({type, *bytes});
    }
    return item;
}
