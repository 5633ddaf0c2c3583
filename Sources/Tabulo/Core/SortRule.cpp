/*
 * Supplies the starting rules, converts folder paths to and from their "~" form, and turns a rule
 * into JSON and back. A path shortened by tildePath comes back through expandTilde when given the
 * same home folder. What toJson writes, fromJson accepts; fromJson also reads an older key that
 * toJson no longer writes, so old files change form at the next save.
 */
#include "SortRule.h"

#include <QDir>
#include <QJsonArray>

namespace {
SortRule make(const char *name, const char *symbol, std::initializer_list<const char *> extensions)
{
    // Each call makes a new id, which is why defaults() keeps its list in a static instead of
    // building it again.
    SortRule rule{QUuid::createUuid(), QString::fromLatin1(name), QString::fromLatin1(symbol), std::nullopt, {}};
    for (const char *ext : extensions)
        rule.extensions << QString::fromLatin1(ext);
    return rule;
}
}

const QList<SortRule> &SortRule::defaults()
{
    // Installers takes the packages and images of Linux (.deb, .rpm, AppImage, Flatpak references)
    // beside disk images and installer packages, so a kept installer of any kind is put away.
    static const QList<SortRule> rules{
        make("Images", "photo", {"png", "jpg", "jpeg", "heic", "heif", "gif", "webp", "tiff", "tif", "bmp"}),
        make("Documents", "doc.text",
             {"pdf", "doc", "docx", "pages", "txt", "rtf", "md", "csv", "xls", "xlsx", "numbers", "ppt", "pptx", "key"}),
        make("Installers", "shippingbox", {"dmg", "pkg", "mpkg", "iso", "deb", "rpm", "appimage", "flatpakref"}),
    };
    return rules;
}

QString SortRule::tildePath(const QString &path, const QString &home)
{
    const QString clean = QDir::cleanPath(path);
    const QString cleanHome = QDir::cleanPath(home);
    if (clean == cleanHome)
        return QStringLiteral("~");
    // The added slash keeps /home/anna from counting as inside /home/ann. For /home/ann/Pics the
    // first 9 characters are cut and "~/Pics" remains.
    if (cleanHome != QLatin1String("/") && clean.startsWith(cleanHome + QLatin1Char('/')))
        return QLatin1Char('~') + clean.mid(cleanHome.size());
    return clean;
}

QString SortRule::expandTilde(const QString &path, const QString &home)
{
    if (path == QLatin1String("~"))
        return QDir::cleanPath(home);
    // Dropping only the "~" keeps the slash that joins the rest to the home folder. Text such as
    // "~bob/x" is not expanded.
    if (path.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(home + path.mid(1));
    return QDir::cleanPath(path);
}

std::optional<SortRule> SortRule::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(QLatin1String("id"));
    const QJsonValue name = o.value(QLatin1String("name"));
    const QJsonValue symbol = o.value(QLatin1String("symbol"));
    const QJsonValue extensions = o.value(QLatin1String("extensions"));
    if (!id.isString() || !name.isString() || !symbol.isString() || !extensions.isArray())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    // QUuid::fromString gives the null id both for text it can't parse and for the written-out
    // null id; comparing the text lets the second through.
    if (uuid.isNull() && id.toString() != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;

    SortRule rule{uuid, name.toString(), symbol.toString(), std::nullopt, {}};
    for (const QJsonValue &ext : extensions.toArray()) {
        if (!ext.isString())
            return std::nullopt;
        rule.extensions << ext.toString();
    }

    const QJsonValue custom = o.value(QLatin1String("customDestination"));
    // A missing key and an explicit null both mean no custom destination. When there is one, the
    // older key is not looked at.
    if (!custom.isUndefined() && !custom.isNull()) {
        if (!custom.isString())
            return std::nullopt;
        rule.customDestination = custom.toString();
        return rule;
    }
    // An older form of the file kept every destination; the default one means none of its own.
    const QJsonValue older = o.value(QLatin1String("destination"));
    if (!older.isUndefined() && !older.isNull()) {
        if (!older.isString())
            return std::nullopt;
        // For a rule named Images, "~/Desktop/Images" is dropped as the default, while
        // "~/Pictures" is kept as its own destination.
        if (older.toString() != QStringLiteral("~/Desktop/") + rule.name)
            rule.customDestination = older.toString();
    }
    return rule;
}

QJsonObject SortRule::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id.toString(QUuid::WithoutBraces).toUpper());
    o.insert(QLatin1String("name"), name);
    o.insert(QLatin1String("symbol"), symbol);
    // Left out rather than written as null, so its absence marks the rule as using the default
    // folder.
    if (customDestination)
        o.insert(QLatin1String("customDestination"), *customDestination);
    o.insert(QLatin1String("extensions"), QJsonArray::fromStringList(extensions));
    return o;
}
