/*
 * Holds the rules by which deck and slide records are named, compared, hashed and stored as JSON.
 * Equality and hashing both treat text by its canonical Unicode form and have to cover matching
 * fields. Enums are stored by the words rawValue() gives and read back by searching the same
 * words. Reading is all or nothing: JsonReader notes any value that does not fit, and fromJson()
 * then gives no record at all.
 */
#include "Models.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

QString rawValue(DeckKind kind)
{
    // There is no default case, so a compiler can warn when a kind is added but not named here.
    // These words are what stored records contain, so changing one makes older records unreadable.
    switch (kind) {
    case DeckKind::keynote:
        return u"keynote"_s;
    case DeckKind::powerpoint:
        return u"powerpoint"_s;
    case DeckKind::impress:
        return u"impress"_s;
    case DeckKind::pdf:
        break;
    }
    return u"pdf"_s;
}

QString rawValue(DeckQuality quality)
{
    switch (quality) {
    case DeckQuality::full:
        return u"full"_s;
    case DeckQuality::textOnly:
        return u"textOnly"_s;
    case DeckQuality::pending:
        break;
    }
    return u"pending"_s;
}

std::optional<DeckKind> deckKindFromRaw(QStringView raw)
{
    // Searching through rawValue() keeps the words in one place. A kind left out of allDeckKinds()
    // would be written but never read back. The match is case-sensitive.
    for (DeckKind kind : allDeckKinds()) {
        if (raw == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

std::optional<DeckQuality> deckQualityFromRaw(QStringView raw)
{
    // A new quality has to be added to this list too, or records carrying it will not load.
    for (DeckQuality quality : {DeckQuality::full, DeckQuality::textOnly, DeckQuality::pending}) {
        if (raw == rawValue(quality))
            return quality;
    }
    return std::nullopt;
}

const std::vector<DeckKind> &allDeckKinds()
{
    static const std::vector<DeckKind> kinds{DeckKind::keynote, DeckKind::powerpoint, DeckKind::impress, DeckKind::pdf};
    return kinds;
}

std::optional<DeckKind> deckKindForPath(QStringView path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // Only the last path component counts, so "/a.key/talk" has no kind, and neither has
    // "talk.key/", whose last component is empty.
    const QStringView name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const QString extension = name.mid(dot + 1).toString().toLower();
    if (extension == u"key")
        return DeckKind::keynote;
    if (extension == u"pptx")
        return DeckKind::powerpoint;
    if (extension == u"odp" || extension == u"fodp")
        return DeckKind::impress;
    if (extension == u"pdf")
        return DeckKind::pdf;
    return std::nullopt;
}

QString tildePath(const QString &path, const QString &home)
{
    // The slash test keeps the match to whole folder names: with home "/home/u", "/home/u/a.pdf"
    // becomes "~/a.pdf" but "/home/us/a.pdf" stays. The size test keeps the index in range and
    // leaves the home folder itself unshortened.
    if (!home.isEmpty() && path.size() > home.size() && path.startsWith(home) && path[home.size()] == u'/')
        return u"~"_s + path.mid(home.size());
    return path;
}

QDateTime distantPast()
{
    // A valid date rather than a null one, so it sorts before ordinary dates and can be stored: it
    // is written as -62135596800 seconds and reads back.
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

bool sameText(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // An accented letter may be one code point or a base letter with a combining mark; form C
    // makes both the same. The plain comparison above spares this work for identical strings.
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

size_t textHash(const QString &text, size_t seed)
{
    // Uses the same form as sameText(): texts that compare equal must hash equal, or hash
    // containers would miss them.
    return qHash(text.normalized(QString::NormalizationForm_C), seed);
}

bool operator==(const SlideRecord &a, const SlideRecord &b)
{
    return a.number == b.number && sameText(a.title, b.title) && sameText(a.body, b.body) && sameText(a.notes, b.notes)
        && sameText(a.imageText, b.imageText) && a.skipped == b.skipped && a.imageTextDone == b.imageTextDone;
}

bool operator==(const DeckRecord &a, const DeckRecord &b)
{
    // Both notes must be present or both absent before either is read, so b.note is dereferenced
    // only when it holds a value.
    const bool notesEqual = a.note.has_value() == b.note.has_value() && (!a.note || sameText(*a.note, *b.note));
    return sameText(a.id, b.id) && sameText(a.path, b.path) && a.kind == b.kind && a.size == b.size
        && a.modified == b.modified && a.indexed == b.indexed && a.quality == b.quality && notesEqual
        && a.renderFailed == b.renderFailed && a.slides == b.slides;
}

bool operator==(const SlideRef &a, const SlideRef &b)
{
    return a.number == b.number && sameText(a.deckID, b.deckID);
}

QString SlideRef::identity() const
{
    return deckID + u'#' + QString::number(number);
}

size_t qHash(const SlideRecord &slide, size_t seed)
{
    seed = qHashMulti(seed, slide.number, slide.skipped, slide.imageTextDone);
    // Each hash seeds the next, so the same words in the title and in the body count as different
    // slides.
    for (const QString *text : {&slide.title, &slide.body, &slide.notes, &slide.imageText})
        seed = textHash(*text, seed);
    return seed;
}

size_t qHash(const DeckRecord &deck, size_t seed)
{
    seed = textHash(deck.id, seed);
    seed = textHash(deck.path, seed);
    // Dates go in as milliseconds since the epoch, in line with QDateTime equality, which compares
    // the moment and not the time zone. Whether there is a note goes in as well, setting a missing
    // note apart from an empty one.
    seed = qHashMulti(seed, int(deck.kind), deck.size, deck.modified.toMSecsSinceEpoch(),
                      deck.indexed.toMSecsSinceEpoch(), int(deck.quality), deck.note.has_value(), deck.renderFailed);
    if (deck.note)
        seed = textHash(*deck.note, seed);
    for (const SlideRecord &slide : deck.slides)
        seed = qHash(slide, seed);
    return seed;
}

size_t qHash(const SlideRef &ref, size_t seed)
{
    return qHash(ref.number, textHash(ref.deckID, seed));
}

QString DeckRecord::idFor(const QString &path)
{
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    // Ten digest bytes make 20 lower-case hex digits, the shape isValidId() demands. The same path
    // gives the same id each time.
    return QString::fromLatin1(digest.left(10).toHex());
}

bool DeckRecord::isValidId(QStringView id)
{
    // With nothing but digits and a to f allowed, an accepted id can hold no slash or dot that
    // would lead out of its folder.
    if (id.size() != 20)
        return false;
    for (QChar c : id) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

namespace {

double secondsSince1970(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

// Every reader below fails the whole record on the first value it cannot take.
struct JsonReader
{
    // A reference, so the object must outlive the reader; fromJson() keeps each slide's object in
    // a variable for that.
    const QJsonObject &object;
    // Only ever goes from true to false. A caller can thus read all the fields, getting defaults
    // for bad ones, and check once at the end.
    bool ok = true;

    QJsonValue required(const QString &key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            ok = false;
        return value;
    }
    QString string(const QString &key)
    {
        const QJsonValue value = required(key);
        if (!value.isString())
            ok = false;
        return value.toString();
    }
    bool boolean(const QString &key)
    {
        const QJsonValue value = required(key);
        if (!value.isBool())
            ok = false;
        return value.toBool();
    }
    // An integral JSON number that fits a signed 64-bit integer.
    qint64 integer(const QString &key)
    {
        const QJsonValue value = required(key);
        if (!value.isDouble()) {
            ok = false;
            return 0;
        }
        const QVariant variant = value.toVariant();
        // Taken directly when Qt holds the number as an integer, since a double is exact only up
        // to 2^53.
        if (variant.typeId() == QMetaType::LongLong)
            return variant.toLongLong();
        const double number = value.toDouble();
        // The upper bound is exclusive because 2^63 is itself a double but does not fit in qint64.
        // 3.5 fails the trunc() test, and so would NaN, which equals nothing.
        if (std::trunc(number) != number || !(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) {
            ok = false;
            return 0;
        }
        return qint64(number);
    }
    QDateTime date(const QString &key)
    {
        const QJsonValue value = required(key);
        const double seconds = value.toDouble();
        // Dates are kept to the millisecond; a number no date can hold does not read.
        if (!value.isDouble() || !std::isfinite(seconds) || std::fabs(seconds) > 9.0e12) {
            ok = false;
            return {};
        }
        // Rounds rather than truncates: 1.5 gives 1500, and a product that falls just short of a
        // whole millisecond still comes back as the one stored. The limit above keeps the result
        // within 9.0e15, below 2^53, where doubles still tell whole numbers apart.
        const qint64 ms = qint64(std::llround(seconds * 1000.0));
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        if (!date.isValid() || date.toMSecsSinceEpoch() != ms) {
            ok = false;
            return {};
        }
        return date;
    }
};

} // namespace

QJsonObject DeckRecord::toJson() const
{
    QJsonArray slideArray;
    for (const SlideRecord &slide : slides) {
        slideArray.append(QJsonObject{
            {u"number"_s, slide.number},
            {u"title"_s, slide.title},
            {u"body"_s, slide.body},
            {u"notes"_s, slide.notes},
            {u"imageText"_s, slide.imageText},
            {u"skipped"_s, slide.skipped},
            {u"imageTextDone"_s, slide.imageTextDone},
        });
    }
    QJsonObject object{
        {u"id"_s, id},
        {u"path"_s, path},
        {u"kind"_s, rawValue(kind)},
        {u"size"_s, size},
        {u"modified"_s, secondsSince1970(modified)},
        {u"indexed"_s, secondsSince1970(indexed)},
        {u"quality"_s, rawValue(quality)},
        {u"renderFailed"_s, renderFailed},
        {u"slides"_s, slideArray},
    };
    // The key is left out when there is no note; fromJson() takes a missing or null key as none.
    if (note)
        object.insert(u"note"_s, *note);
    return object;
}

std::optional<DeckRecord> DeckRecord::fromJson(const QJsonObject &object)
{
    JsonReader read{object};
    DeckRecord deck;
    deck.id = read.string(u"id"_s);
    deck.path = read.string(u"path"_s);
    const std::optional<DeckKind> kind = deckKindFromRaw(read.string(u"kind"_s));
    deck.size = read.integer(u"size"_s);
    deck.modified = read.date(u"modified"_s);
    deck.indexed = read.date(u"indexed"_s);
    const std::optional<DeckQuality> quality = deckQualityFromRaw(read.string(u"quality"_s));
    // Read without JsonReader because it may be absent, which required() would count as an error.
    // A value of another type still rejects the record.
    const QJsonValue note = object.value(u"note"_s);
    if (note.isString())
        deck.note = note.toString();
    else if (!note.isUndefined() && !note.isNull())
        return std::nullopt;
    deck.renderFailed = read.boolean(u"renderFailed"_s);
    const QJsonValue slides = read.required(u"slides"_s);
    // The identifier names the record's folder, so only the shape the tool makes is taken.
    if (!read.ok || !kind || !quality || !slides.isArray() || !isValidId(deck.id))
        return std::nullopt;
    deck.kind = *kind;
    deck.quality = *quality;
    for (const QJsonValue &value : slides.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject slideObject = value.toObject();
        // Each slide has a reader with its own ok flag. One bad slide rejects the whole deck, so a
        // record never comes back with slides missing.
        JsonReader slideRead{slideObject};
        SlideRecord slide;
        slide.number = slideRead.integer(u"number"_s);
        slide.title = slideRead.string(u"title"_s);
        slide.body = slideRead.string(u"body"_s);
        slide.notes = slideRead.string(u"notes"_s);
        slide.imageText = slideRead.string(u"imageText"_s);
        slide.skipped = slideRead.boolean(u"skipped"_s);
        slide.imageTextDone = slideRead.boolean(u"imageTextDone"_s);
        if (!slideRead.ok)
            return std::nullopt;
        deck.slides.push_back(std::move(slide));
    }
    return deck;
}

QByteArray DeckRecord::toJsonBytes() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<DeckRecord> DeckRecord::fromJsonBytes(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON whose top level is an array is refused as well; empty input already fails to
    // parse.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}
