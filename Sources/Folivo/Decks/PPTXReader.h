#pragma once

#include "Models.h"
#include "XmlPart.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

class ZipReader;

// Reads a PowerPoint package's slides itself, from its XML parts: titles, bodies, presenter
// notes and hidden marks in presentation order, and the package's cover picture. Keeps no state,
// touches no file: everything comes from the ZipReader it is given, so any thread may call it.
namespace PPTXReader {

struct Result
{
    std::vector<SlideRecord> slides;
    std::optional<QByteArray> thumbnail; // "docProps/thumbnail.jpeg" as it stands
    // Text or parts were left out to stay within the limits of XmlPart: the deck is partial.
    bool truncated = false;
};

struct Relationship
{
    QString type;   // empty when the element has none
    QString target; // as written in the part
};

// What one slide or notes part holds.
struct ShapeText
{
    QStringList loose;  // paragraphs outside every shape (table cells, for one)
    QStringList titles; // paragraphs of title placeholders
    QStringList bodies; // paragraphs of every other shape that is read
    bool hidden = false;
    bool corrupt = false; // nested too deep to read: handled as a part that cannot be read
};

// Nothing when the presentation part is missing, unreadable, not UTF-8 or nested too deep (the
// package is corrupt); every other part that cannot be had counts as absent. Text is kept up to
// XmlPart's limits per slide and per deck, and parts are inflated up to the deck's budget.
std::optional<Result> read(const ZipReader &zip);

// The entry name a relationship's target names, from the part that holds it.
QString resolve(const QString &target, const QString &from);

// The parts' readers, on the UTF-8 text of one part.
// Relationships by id, in the part's order; a later one with the same id replaces the earlier.
struct Relationships
{
    QHash<QString, Relationship> byId;
    QStringList order;
    bool corrupt = false; // nested too deep: no relationships
};
Relationships parseRelationships(const QByteArray &xml);
// `corrupt`, when given, is set when the part nests too deep (and nothing is returned).
QStringList parseSlideOrder(const QByteArray &xml, bool *corrupt = nullptr);
// Text beyond `budget`, when given, is dropped and the budget marked exhausted.
ShapeText parseShapes(const QByteArray &xml, XmlPart::TextBudget *budget = nullptr);

inline Relationships parseRelationships(const QString &xml) { return parseRelationships(xml.toUtf8()); }
inline QStringList parseSlideOrder(const QString &xml) { return parseSlideOrder(xml.toUtf8()); }
inline ShapeText parseShapes(const QString &xml) { return parseShapes(xml.toUtf8()); }

} // namespace PPTXReader
