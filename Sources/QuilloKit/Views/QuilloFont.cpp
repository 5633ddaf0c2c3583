/*
 * Registers the font files of the display face and hands out fonts made from them. A request goes
 * to a process-wide cache first, then to the registered families, and last to the system font.
 * Register the files before asking for fonts, or callers get the fallback.
 */
#include "QuilloFont.h"

#include <QDir>
#include <QFontDatabase>
#include <QHash>

const QString QuilloFont::family = QStringLiteral("Bricolage Grotesque");

namespace {
QHash<QString, QFont> &cache()
{
    static QHash<QString, QFont> fonts;
    return fonts;
}

// The registered families of the display face, by their weight.
QList<QString> displayFamilies()
{
    QList<QString> out;
    for (const QString &name : QFontDatabase::families()) {
        // A prefix match, so a family registered with its weight after the name counts too.
        if (name.startsWith(QuilloFont::family))
            out << name;
    }
    return out;
}

QString numberText(qreal value)
{
    // The shortest decimal form that reads back exactly, always with a fractional part.
    QString text = QString::number(value, 'f', 17);
    // Tries one decimal first: 16 gives "16.0" at once, while 12.25 fails with one decimal and
    // stops at "12.25".
    for (int decimals = 1; decimals <= 17; ++decimals) {
        const QString candidate = QString::number(value, 'f', decimals);
        if (candidate.toDouble() == value) {
            text = candidate;
            break;
        }
    }
    return text;
}
}

int QuilloFont::registerDirectory(const QString &directory)
{
    int registered = 0;
    const QDir dir(directory);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString suffix = QFileInfo(name).suffix().toLower();
        if (suffix != QLatin1String("ttf") && suffix != QLatin1String("otf"))
            continue;
        // A file Qt cannot load gives -1 and is left out of the count.
        if (QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0)
            ++registered;
    }
    return registered;
}

QString QuilloFont::cacheKey(qreal size, qreal weight)
{
    return numberText(size) + QLatin1Char('-') + numberText(weight);
}

bool QuilloFont::isAvailable()
{
    return !displayFamilies().isEmpty();
}

QFont QuilloFont::display(qreal size, int weight)
{
    // The key holds the size before rounding, so 15.6 and 16 are cached apart though both draw at
    // 16 pixels.
    const QString key = cacheKey(size, weight);
    if (const auto it = cache().constFind(key); it != cache().constEnd())
        return *it;

    const QList<QString> families = displayFamilies();
    const QFont::Weight wanted = weight >= 700 ? QFont::Bold : QFont::DemiBold;
    for (const QString &name : families) {
        for (const QString &style : QFontDatabase::styles(name)) {
            // With a single family its first style is taken whatever its weight, and setWeight
            // below asks for the wanted one.
            if (QFontDatabase::weight(name, style) == wanted || families.size() == 1) {
                QFont font = QFontDatabase::font(name, style, 12);
                // This replaces the 12 points given above; at least 1, because Qt rejects a pixel
                // size of zero or less.
                font.setPixelSize(qMax(1, qRound(size)));
                font.setWeight(wanted);
                cache().insert(key, font);
                return font;
            }
        }
    }
    // Not cached: once the face is registered the next request finds it.
    QFont fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    fallback.setPixelSize(qMax(1, qRound(size)));
    fallback.setWeight(QFont::DemiBold);
    return fallback;
}
