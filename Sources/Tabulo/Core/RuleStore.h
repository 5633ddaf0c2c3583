#pragma once

#include "SortRule.h"

#include <QObject>

class Paths;

// The sorting rules of the tool, in the user's order, kept in "rules.json" in the tool's support
// folder. One store is shared by the tool, the cleaner and the views. Every assignment of the list
// writes the file at once (atomically); the file is read only at construction. `source` is the
// folder against which rules without a destination of their own resolve; the cleaner keeps it
// equal to the folder it sorts.
class RuleStore : public QObject
{
    Q_OBJECT

public:
    RuleStore(const QString &supportDirectory, const Paths &paths, QObject *parent = nullptr);

    const QList<SortRule> &rules() const { return m_rules; }
    void setRules(QList<SortRule> rules);
    const QString &source() const { return m_source; }
    void setSource(const QString &folder);
    std::optional<QString> sourceDisplayOverride;
    const QString &filePath() const { return m_filePath; }

    std::optional<SortRule> rule(const QString &extension) const; // by extension, any case
    std::optional<SortRule> rule(const QUuid &id) const;
    // The folder the rule's files move to; it need not exist. Nothing when the rule's name would
    // lead out of the source folder (empty, ".", "..", or with a "/"), or its own destination is
    // relative and leads out (see resolveDestination).
    std::optional<QString> destination(const SortRule &rule) const;
    QString displayDestination(const SortRule &rule) const;

    QUuid addRule();
    void remove(const QUuid &id);
    // A name that cannot be a folder name inside the source folder is refused: the answer is
    // the sentence that says why, and nothing changes.
    std::optional<QString> rename(const QUuid &id, const QString &name);
    void setDestination(const QUuid &id, const QString &folder);
    void useDefaultDestination(const QUuid &id);
    // Gives the typed extensions to the rule, taking them from other rules; the note says what
    // moved ("Moved .jpg from Images.").
    std::optional<QString> addExtensions(const QString &typed, const QUuid &id);
    void removeExtension(const QString &extension, const QUuid &id);
    void restoreDefaults();

    // A rule's own destination as a folder: "~" and "~/..." inside the home folder, an absolute
    // path as it stands, both cleaned. A relative path lies inside `source`: its components are
    // taken one by one from there, and nothing is the answer when a ".." or a symbolic link on
    // the way leads out of it.
    static std::optional<QString> resolveDestination(const QString &text, const QString &source, const QString &home);
    static QStringList parseExtensions(const QString &typed);
    static bool isFolderName(const QString &name);
    static QString folderNameRefusal();

Q_SIGNALS:
    void changed();

private:
    void save() const;
    template<typename Edit>
    void editFirst(const QUuid &id, Edit &&edit);

    QList<SortRule> m_rules;
    QString m_source;
    QString m_home;
    QString m_filePath;
};
