#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Folivo's deck model: plain values, freely copied and handed between threads.

// The file format of a deck, told from its file name.
// `impress` is LibreOffice's own presentation (".odp", or flat ".fodp").
enum class DeckKind { keynote, powerpoint, pdf, impress };

// How completely a deck is indexed.
enum class DeckQuality { full, textOnly, pending };

QString rawValue(DeckKind kind);
QString rawValue(DeckQuality quality);
std::optional<DeckKind> deckKindFromRaw(QStringView raw);
std::optional<DeckQuality> deckQualityFromRaw(QStringView raw);
// Every kind, in the order the tool lists them.
const std::vector<DeckKind> &allDeckKinds();
// The kind of a deck file from its extension, compared without regard to case; none for any
// other extension, the empty one included.
std::optional<DeckKind> deckKindForPath(QStringView path);

// A path inside the user's home folder written with a leading "~"; any other path unchanged.
QString tildePath(const QString &path, const QString &home);

// Points in time are seconds since 1970 on disk; the earliest date stands for "none reported".
QDateTime distantPast();

// Texts compare as Unicode text: canonically equivalent spellings are equal.
bool sameText(const QString &a, const QString &b);
size_t textHash(const QString &text, size_t seed = 0);

// One slide: its texts and flags.
struct SlideRecord
{
    qint64 number = 0; // position in the deck, from 1
    QString title;
    QString body;
    QString notes;
    QString imageText;  // text read in the slide's pictures
    bool skipped = false;       // marked to be skipped during a presentation
    bool imageTextDone = false; // the slide's pictures have been read for text

    friend bool operator==(const SlideRecord &a, const SlideRecord &b);
};

// One indexed deck with all its slides.
struct DeckRecord
{
    QString id;
    QString path;
    DeckKind kind = DeckKind::pdf;
    qint64 size = 0;
    QDateTime modified;
    QDateTime indexed;
    DeckQuality quality = DeckQuality::full;
    std::optional<QString> note; // why the deck is not fully indexed
    bool renderFailed = false;
    std::vector<SlideRecord> slides;

    // The deck's stable identifier: the first 10 bytes of the SHA-256 of the path's UTF-8 bytes,
    // as 20 lower-case hexadecimal digits.
    static QString idFor(const QString &path);
    // Whether a text is shaped like an identifier, so that it can name a folder of its own.
    static bool isValidId(QStringView id);

    QJsonObject toJson() const;
    // Reads a whole record or nothing: any missing required key, wrong type, integer out of
    // range, unknown kind or quality, or an identifier of another shape fails the read.
    static std::optional<DeckRecord> fromJson(const QJsonObject &object);
    QByteArray toJsonBytes() const;
    static std::optional<DeckRecord> fromJsonBytes(const QByteArray &bytes);

    friend bool operator==(const DeckRecord &a, const DeckRecord &b);
};

// A reference to one slide: its deck's id and its number in that deck.
struct SlideRef
{
    QString deckID;
    qint64 number = 0;

    // "<deckID>#<number>"
    QString identity() const;

    friend bool operator==(const SlideRef &a, const SlideRef &b);
};

size_t qHash(const SlideRecord &slide, size_t seed = 0);
size_t qHash(const DeckRecord &deck, size_t seed = 0);
size_t qHash(const SlideRef &ref, size_t seed = 0);
