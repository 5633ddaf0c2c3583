#pragma once

#include "Models.h"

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
};

// Nothing when the presentation part is missing, unreadable or not UTF-8 (the package is
// corrupt); every other part that cannot be had counts as absent.
std::optional<Result> read(const ZipReader &zip);

// The entry name a relationship's target names, from the part that holds it.
QString resolve(const QString &target, const QString &from);

// The parts' readers, on the text of one part.
// Relationships by id, in the part's order; a later one with the same id replaces the earlier.
struct Relationships
{
    QHash<QString, Relationship> byId;
    QStringList order;
};
Relationships parseRelationships(const QString &xml);
QStringList parseSlideOrder(const QString &xml);
ShapeText parseShapes(const QString &xml);

} // namespace PPTXReader
