#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One sorting rule: the files whose extension it holds go to its folder, which is the folder named
// after the rule inside the source folder unless the rule has a destination of its own.
struct SortRule
{
    QUuid id;
    QString name;   // also the name of the rule's folder without a destination of its own
    QString symbol; // symbol name shown beside the rule
    std::optional<QString> customDestination; // a folder path, the home folder written "~"
    QStringList extensions; // lower case, no dot, in the order they were added

    friend bool operator==(const SortRule &, const SortRule &) = default;

    // Images, Documents and Installers, with ids made once per run.
    static const QList<SortRule> &defaults();

    // The cleaned path, written "~" or "~/<rest>" when it is the home folder or lies inside it.
    static QString tildePath(const QString &path, const QString &home);
    // "~" or a leading "~/" replaced by the home folder, then cleaned.
    static QString expandTilde(const QString &path, const QString &home);

    // One rule of "rules.json". A missing required key, a value of the wrong type or an id that
    // is no UUID gives nothing.
    static std::optional<SortRule> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
};
