/*
 * Holds the sorting rules in memory, mirrors them to a JSON file and works out the folder each
 * rule leads to. After construction the list is replaced only in setRules, which saves and then
 * signals; the editing methods change a copy and hand it over, so listeners see a finished list.
 * Destinations are worked out on request from the current source folder, so a change of source
 * signals too but writes nothing.
 */
#include "RuleStore.h"

#include "FileMover.h"
#include "PathBytes.h"
#include "Paths.h"
#include "TrimmedBy.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <map>

namespace {
// Whether `path`, inside `source` by name, is still inside it once symbolic links are followed:
// the deepest part of it that exists is resolved (a link that leads nowhere counts as out).
bool staysInside(const QString &path, const QString &source)
{
    const QByteArray root = PathBytes::native(source);
    const auto resolvedRoot = PathBytes::resolved(root);
    if (!resolvedRoot)
        return true; // no source folder: nothing there to lead elsewhere
    QByteArray existing = PathBytes::native(path);
    // Climbs from the full path towards the source until something exists: for "a/b" with only "a"
    // on disk, "a" is what gets resolved. Resolving the full path would fail merely because the
    // folder has not been made yet.
    while (FileMover::isInside(existing, root) && !FileMover::exists(existing))
        existing = FileMover::folderOf(existing);
    // The climb reached the source itself, so nothing below it exists yet and no link there can
    // lead out.
    if (!FileMover::isInside(existing, root))
        return true;
    const auto resolved = PathBytes::resolved(existing);
    // Both sides are resolved, because the source may itself be reached through a link: if Desktop
    // links to /data/desk, Desktop/a resolves to /data/desk/a, which is inside only when compared
    // with /data/desk.
    return resolved && PathBytes::sameOrInside(*resolved, *resolvedRoot);
}
}

RuleStore::RuleStore(const QString &supportDirectory, const Paths &paths, QObject *parent)
    : QObject(parent)
    , m_source(QDir::cleanPath(paths.userFolder(Paths::UserFolder::Desktop)))
    , m_home(QDir::cleanPath(paths.userFolder(Paths::UserFolder::Home)))
    , m_filePath(QDir(supportDirectory).filePath(QStringLiteral("rules.json")))
{
    QDir().mkpath(supportDirectory);
    // Set before the file is read, so each early return below leaves a usable list.
    m_rules = SortRule::defaults();

    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isArray())
        return;
    // Collected apart from m_rules, so a bad rule halfway through can't leave a mix of loaded
    // rules and defaults. An empty array is valid and gives an empty list, not the defaults.
    QList<SortRule> loaded;
    for (const QJsonValue &value : doc.array()) {
        const auto rule = SortRule::fromJson(value);
        if (!rule)
            return; // one bad rule: the defaults, and the file stays until the first change
        loaded << *rule;
    }
    m_rules = std::move(loaded);
}

// The signal comes last, so a listener that reads the store finds the new list. It is sent even
// when the list is equal to the old one or the file could not be written.
void RuleStore::setRules(QList<SortRule> rules)
{
    m_rules = std::move(rules);
    save();
    Q_EMIT changed();
}

void RuleStore::setSource(const QString &folder)
{
    m_source = QDir::cleanPath(folder);
    Q_EMIT changed();
}

void RuleStore::save() const
{
    QJsonArray array;
    for (const SortRule &rule : m_rules)
        array.append(rule.toJson());
    // QSaveFile writes to a temporary file and puts it in place at commit, so an interrupted write
    // leaves the former rules whole.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return; // kept in memory; the next change tries again
    file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    file.commit();
}

// The first rule in list order wins if two hold the same extension, which a hand-edited file can
// cause. Only the argument is lowered; the stored extensions are compared as they are.
std::optional<SortRule> RuleStore::rule(const QString &extension) const
{
    const QString lower = extension.toLower();
    for (const SortRule &rule : m_rules) {
        if (rule.extensions.contains(lower))
            return rule;
    }
    return std::nullopt;
}

std::optional<SortRule> RuleStore::rule(const QUuid &id) const
{
    for (const SortRule &rule : m_rules) {
        if (rule.id == id)
            return rule;
    }
    return std::nullopt;
}

bool RuleStore::isFolderName(const QString &name)
{
    // A slash would make more than one path component, and a null character would end the path
    // early once it is handed to the system. Names that merely start with dots, such as "..x",
    // pass.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString RuleStore::folderNameRefusal()
{
    return QStringLiteral("A rule's name is also its folder's name, so it can't be empty, \".\" or \"..\", "
                          "or contain \"/\".");
}

// Paths from "~" or "/" may lead anywhere, so they skip the checks below. Other text is relative,
// including "~name", which becomes a plain component. Empty text gives the source folder itself.
std::optional<QString> RuleStore::resolveDestination(const QString &text, const QString &source, const QString &home)
{
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/")) || text.startsWith(QLatin1Char('/')))
        return SortRule::expandTilde(text, home);
    // A relative path (only a hand-edited file holds one) names a folder inside the source folder,
    // never one beside the program's working folder.
    QStringList inside;
    for (const QString &part : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // With nothing left to step back over, this ".." would leave the source. "a/../b"
            // gives "b", but "a/../../b" fails here at the second "..", as does a path that would
            // come back in later.
            if (inside.isEmpty())
                return std::nullopt;
            inside.removeLast();
            continue;
        }
        inside << part;
    }
    const QString folder = QDir::cleanPath(source + QLatin1Char('/') + inside.join(QLatin1Char('/')));
    // The component walk sees only text; a link among the folders on disk can still lead out, so
    // that is checked separately.
    if (!staysInside(folder, source))
        return std::nullopt;
    return folder;
}

std::optional<QString> RuleStore::destination(const SortRule &rule) const
{
    // The name is not checked here, since with a destination of its own it plays no part in the
    // path.
    if (rule.customDestination)
        return resolveDestination(*rule.customDestination, m_source, m_home);
    // A name from a hand-edited file could lead anywhere; such a rule moves nothing.
    if (!isFolderName(rule.name))
        return std::nullopt;
    return QDir::cleanPath(m_source + QLatin1Char('/') + rule.name);
}

// Gives text for showing, not a path to use: a custom destination appears as written, even when
// destination() would refuse it. Otherwise source /home/ann/Desktop and rule Images give
// "~/Desktop/Images".
QString RuleStore::displayDestination(const SortRule &rule) const
{
    if (rule.customDestination)
        return *rule.customDestination;
    const QString base = sourceDisplayOverride.value_or(SortRule::tildePath(m_source, m_home));
    return base + QLatin1Char('/') + rule.name;
}

template<typename Edit>
void RuleStore::editFirst(const QUuid &id, Edit &&edit)
{
    QList<SortRule> next = m_rules;
    const auto it = std::find_if(next.begin(), next.end(), [&](const SortRule &r) { return r.id == id; });
    // An unknown id changes nothing, so there is no write and no signal either.
    if (it == next.end())
        return;
    edit(*it);
    setRules(std::move(next));
}

QUuid RuleStore::addRule()
{
    const auto taken = [this](const QString &name) {
        return std::any_of(m_rules.begin(), m_rules.end(), [&](const SortRule &r) { return r.name == name; });
    };
    QString name = QStringLiteral("New Rule");
    // Counting starts at 2, so the names run "New Rule", "New Rule 2", "New Rule 3" and the first
    // free one is used.
    for (int n = 2; taken(name); ++n)
        name = QStringLiteral("New Rule ") + QString::number(n);
    const SortRule rule{QUuid::createUuid(), name, QStringLiteral("folder"), std::nullopt, {}};
    QList<SortRule> next = m_rules;
    next << rule;
    setRules(std::move(next));
    return rule.id;
}

// Unlike the edits through editFirst, this saves and signals even when no rule has the id.
void RuleStore::remove(const QUuid &id)
{
    QList<SortRule> next = m_rules;
    next.removeIf([&](const SortRule &r) { return r.id == id; });
    setRules(std::move(next));
}

std::optional<QString> RuleStore::rename(const QUuid &id, const QString &name)
{
    if (!isFolderName(name))
        return folderNameRefusal();
    editFirst(id, [&](SortRule &r) { r.name = name; });
    return std::nullopt;
}

void RuleStore::setDestination(const QUuid &id, const QString &folder)
{
    // Stored with "~" where possible, so the rule follows the home folder. Choosing the default
    // folder this way still counts as a destination of its own, and a later rename won't change
    // it.
    editFirst(id, [&](SortRule &r) { r.customDestination = SortRule::tildePath(folder, m_home); });
}

void RuleStore::useDefaultDestination(const QUuid &id)
{
    editFirst(id, [](SortRule &r) { r.customDestination.reset(); });
}

// Splits at commas and white space, so "*.JPG, .png jpg" gives "jpg" and "png". Pieces that don't
// qualify are dropped without notice.
QStringList RuleStore::parseExtensions(const QString &typed)
{
    QStringList out;
    QString piece;
    const auto finish = [&] {
        const auto trimmable = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char('*'); };
        const QString ext = trimmedBy(piece, trimmable).toString().toLower();
        // Cleared before any return, or a rejected piece would run into the next one.
        piece.clear();
        if (ext.isEmpty() || out.contains(ext))
            return;
        // Letters and numbers of any script; a combining mark rides on the character before it.
        const QList<uint> points = ext.toUcs4();
        // Works on whole code points, so a letter stored as a surrogate pair is judged once. An
        // inner dot fails the test, which drops "tar.gz" entirely.
        for (qsizetype i = 0; i < points.size(); ++i) {
            const char32_t c = points.at(i);
            if (!QChar::isLetterOrNumber(c) && !(i > 0 && QChar::isMark(c)))
                return;
        }
        out << ext;
    };
    for (const QChar c : typed) {
        if (c == QLatin1Char(',') || c.isSpace())
            finish();
        else
            piece += c;
    }
    // The last piece has no separator after it to end it.
    finish();
    return out;
}

std::optional<QString> RuleStore::addExtensions(const QString &typed, const QUuid &id)
{
    const QStringList parsed = parseExtensions(typed);
    // Also guarantees that the search for the target below finds a rule, so the iterator can be
    // used unchecked.
    if (parsed.isEmpty() || !rule(id))
        return std::nullopt;

    QList<SortRule> next = m_rules;
    // Rule name -> the extensions taken from rules of that name, in the order taken; the names
    // in code point order.
    const auto byCodePoint = [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); };
    std::map<QString, QStringList, decltype(byCodePoint)> taken(byCodePoint);
    // This iterator stays valid through the loops because they change rules in place and never add
    // or remove one.
    const auto target = std::find_if(next.begin(), next.end(), [&](const SortRule &r) { return r.id == id; });
    for (const QString &ext : parsed) {
        for (SortRule &other : next) {
            if (other.id == id)
                continue;
            const qsizetype at = other.extensions.indexOf(ext);
            if (at >= 0) {
                other.extensions.removeAt(at);
                taken[other.name] << QLatin1Char('.') + ext;
            }
        }
        if (!target->extensions.contains(ext))
            target->extensions << ext;
    }
    setRules(std::move(next));
    // Nothing returned means only that no other rule lost an extension; the new ones have been
    // added all the same.
    if (taken.empty())
        return std::nullopt;
    QStringList sentences;
    // With the default rules, giving "jpg pdf" to another rule yields "Moved .pdf from Documents.
    // Moved .jpg from Images."
    for (const auto &[name, exts] : taken)
        sentences << QStringLiteral("Moved ") + exts.join(QStringLiteral(", ")) + QStringLiteral(" from ") + name
                + QLatin1Char('.');
    return sentences.join(QLatin1Char(' '));
}

void RuleStore::removeExtension(const QString &extension, const QUuid &id)
{
    editFirst(id, [&](SortRule &r) { r.extensions.removeAll(extension); });
}

void RuleStore::restoreDefaults()
{
    QList<SortRule> next = SortRule::defaults();
    // The defaults keep the same ids for the whole run, so without new ones a restored rule could
    // carry the id of a rule it replaces.
    for (SortRule &rule : next)
        rule.id = QUuid::createUuid();
    setRules(std::move(next));
}
