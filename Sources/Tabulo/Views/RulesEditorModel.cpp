/*
 * Turns one selected rule id and a shared rule store into the text, flags and rows an editor
 * shows, and passes edits back to the store. The getters cache nothing: they look the rule up
 * through selected() on each read, so a removed rule or a missing store gives empty values, not
 * stale ones. A single signal announces every change, relayed from the store for rule edits and
 * emitted here for the selection, typed text, note and name problem.
 */
#include "RulesEditorModel.h"

#include "RuleStore.h"

#include <QDir>
#include <QFileInfo>

RulesEditorModel::RulesEditorModel(QObject *parent) : QObject(parent) {}

void RulesEditorModel::setRules(RuleStore *rules)
{
    if (m_rules == rules)
        return;
    // Without this the former store would go on triggering changed() here, and setting it again
    // later would connect it twice.
    if (m_rules)
        disconnect(m_rules, nullptr, this, nullptr);
    m_rules = rules;
    // Rule edits reach the views through this relay, which is why removeType() and
    // useDefaultDestination() emit nothing themselves.
    if (m_rules)
        connect(m_rules, &RuleStore::changed, this, &RulesEditorModel::changed);
    Q_EMIT changed();
}

QString RulesEditorModel::selectionText() const
{
    return m_selection ? m_selection->toString(QUuid::WithoutBraces) : QString();
}

std::optional<SortRule> RulesEditorModel::selected() const
{
    if (!m_rules || !m_selection)
        return std::nullopt;
    // The id can outlive its rule, so a selection alone does not prove there is a detail to show;
    // this lookup decides.
    return m_rules->rule(*m_selection);
}

QString RulesEditorModel::ruleTitle(const SortRule &rule)
{
    return rule.name.isEmpty() ? QStringLiteral("Untitled") : rule.name;
}

QString RulesEditorModel::typesCount(const SortRule &rule)
{
    const qsizetype n = rule.extensions.size();
    if (n == 0)
        return QStringLiteral("No file types");
    return QString::number(n) + (n == 1 ? QStringLiteral(" file type") : QStringLiteral(" file types"));
}

QVariantList RulesEditorModel::rows() const
{
    QVariantList rows;
    if (!m_rules)
        return rows;
    for (const SortRule &rule : m_rules->rules())
        rows << QVariantMap{{QStringLiteral("id"), rule.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("symbol"), rule.symbol},
                            {QStringLiteral("title"), ruleTitle(rule)},
                            {QStringLiteral("detail"), typesCount(rule)}};
    return rows;
}

QString RulesEditorModel::footer() const
{
    const QString folder = m_rules ? QDir(m_rules->source()).dirName() : QString();
    return QStringLiteral("Files that match no rule stay in ") + folder + QLatin1Char('.');
}

QString RulesEditorModel::name() const
{
    const auto rule = selected();
    return rule ? rule->name : QString();
}

QString RulesEditorModel::destination() const
{
    const auto rule = selected();
    return rule ? m_rules->displayDestination(*rule) : QString();
}

bool RulesEditorModel::hasCustomDestination() const
{
    const auto rule = selected();
    return rule && rule->customDestination;
}

std::optional<QString> RulesEditorModel::destinationFolder() const
{
    const auto rule = selected();
    return rule ? m_rules->destination(*rule) : std::nullopt;
}

bool RulesEditorModel::canShowDestination() const
{
    const auto folder = destinationFolder();
    // exists() follows links and is false for a dangling one, so isSymLink() lets that be shown
    // too.
    return folder && (QFileInfo(*folder).exists() || QFileInfo(*folder).isSymLink());
}

bool RulesEditorModel::pointsAtSource() const
{
    const auto folder = destinationFolder();
    return folder && *folder == m_rules->source();
}

bool RulesEditorModel::needsAttention() const
{
    // hasDetail() comes first because destinationFolder() is also empty when nothing is selected,
    // which is no cause for a warning.
    return hasDetail() && (!destinationFolder() || pointsAtSource());
}

QString RulesEditorModel::destinationCaption() const
{
    // Refusal is tested first, as a refused folder has no path to compare with the source. Without
    // a custom folder it is the name that failed, so the store's own wording is used.
    if (hasDetail() && !destinationFolder()) {
        if (!hasCustomDestination())
            return RuleStore::folderNameRefusal();
        return QStringLiteral("This folder leads out of the folder being cleaned, so this rule won't move anything. "
                              "Choose another folder.");
    }
    if (pointsAtSource())
        return QStringLiteral("This rule points at the folder being cleaned, so it won't move anything. Choose another folder.");
    return hasCustomDestination() ? QStringLiteral("A folder you chose. Tabulo creates it the first time it's needed.")
                                  : QStringLiteral("Created inside the folder being cleaned the first time it's needed.");
}

QString RulesEditorModel::useDefaultHelp() const
{
    return QStringLiteral("Go back to a ") + name() + QStringLiteral(" folder inside the folder being cleaned");
}

QStringList RulesEditorModel::extensions() const
{
    const auto rule = selected();
    return rule ? rule->extensions : QStringList();
}

void RulesEditorModel::setNewTypes(const QString &text)
{
    if (m_newTypes == text)
        return;
    m_newTypes = text;
    Q_EMIT changed();
}

bool RulesEditorModel::canAdd() const
{
    // Asks the parser instead of testing for empty text, so typing that yields no extension cannot
    // be added.
    return !RuleStore::parseExtensions(m_newTypes).isEmpty();
}

void RulesEditorModel::appear()
{
    if (!m_selection && m_rules && !m_rules->rules().isEmpty())
        select(m_rules->rules().constFirst().id);
}

void RulesEditorModel::select(const QString &id)
{
    const QUuid uuid = QUuid::fromString(id);
    // Text that is not a UUID parses to the null id and so clears the selection.
    select(uuid.isNull() ? std::nullopt : std::optional<QUuid>(uuid));
}

void RulesEditorModel::select(const std::optional<QUuid> &id)
{
    // Selecting the current rule again keeps its half-typed types, note and name problem.
    if (m_selection == id)
        return;
    // The detail of another rule starts afresh.
    m_selection = id;
    m_newTypes.clear();
    m_note.reset();
    m_nameProblem.clear();
    Q_EMIT changed();
}

void RulesEditorModel::addRule()
{
    if (m_rules)
        select(m_rules->addRule());
}

void RulesEditorModel::deleteSelected()
{
    if (!m_rules || !m_selection)
        return;
    const QList<SortRule> &before = m_rules->rules();
    const auto at = std::find_if(before.begin(), before.end(), [&](const SortRule &r) { return r.id == *m_selection; });
    // Worked out before the removal changes the list. With rules A, B, C, deleting B gives 1,
    // where C then sits; deleting C gives 2, past the end of the two left, so B is selected.
    const qsizetype position = at == before.end() ? 0 : at - before.begin();
    m_rules->remove(*m_selection);
    const QList<SortRule> &after = m_rules->rules();
    if (position < after.size())
        select(after.at(position).id);
    else if (!after.isEmpty())
        select(after.constLast().id);
    else
        select(std::nullopt);
}

void RulesEditorModel::restoreDefaults()
{
    if (!m_rules)
        return;
    m_rules->restoreDefaults();
    const QList<SortRule> &rules = m_rules->rules();
    select(rules.isEmpty() ? std::nullopt : std::optional<QUuid>(rules.constFirst().id));
}

void RulesEditorModel::rename(const QString &name)
{
    if (!m_rules || !m_selection)
        return;
    // A name that cannot be a folder's is refused by the store; the field keeps what was typed
    // and says why, and the rule keeps its last good name.
    const QString problem = m_rules->rename(*m_selection, name).value_or(QString());
    // Success gives an empty text, so a name becoming acceptable also counts as a change and
    // clears the message.
    if (problem != m_nameProblem) {
        m_nameProblem = problem;
        Q_EMIT changed();
    }
}

void RulesEditorModel::chooseDestination()
{
    const auto rule = selected();
    if (!rule)
        return;
    const QString folder = destinationFolder().value_or(m_rules->source());
    // A folder not created yet cannot be opened, so the dialog starts one level up: a missing
    // /data/Desktop/Images starts at /data/Desktop.
    const QString start = QFileInfo::exists(folder) ? folder : QFileInfo(folder).absolutePath();
    const QString who = rule->name.isEmpty() ? QStringLiteral("these") : rule->name;
    const auto chosen = m_actions.chooseFolder(
        {QStringLiteral("Choose where ") + who + QStringLiteral(" files should go."), QStringLiteral("Use Folder"), start, true});
    // Uses the id taken before the dialog opened, so the choice goes to the rule the question
    // named even if the selection has moved since.
    if (chosen && !chosen->isEmpty())
        m_rules->setDestination(rule->id, *chosen);
}

void RulesEditorModel::useDefaultDestination()
{
    if (m_rules && m_selection)
        m_rules->useDefaultDestination(*m_selection);
}

void RulesEditorModel::showDestination()
{
    if (canShowDestination())
        m_actions.reveal(*destinationFolder());
}

void RulesEditorModel::addTypes()
{
    if (!m_rules || !m_selection || !canAdd())
        return;
    // The typed text is read here, so it is cleared only afterwards; the emit below then publishes
    // the note and the empty field together.
    m_note = m_rules->addExtensions(m_newTypes, *m_selection);
    m_newTypes.clear();
    Q_EMIT changed();
}

void RulesEditorModel::removeType(const QString &extension)
{
    if (m_rules && m_selection)
        m_rules->removeExtension(extension, *m_selection);
}
