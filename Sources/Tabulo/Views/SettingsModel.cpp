/*
 * Reads the cleaner's rule store and statistics to fill a settings page, and opens a rule's folder
 * on request. Nothing is stored here: rows and share content are built afresh on each read, and
 * without a cleaner they come back empty.
 */
#include "SettingsModel.h"

#include "CountText.h"
#include "RuleStore.h"

#include <QFileInfo>

namespace {
// Anything at the path, a dangling link included.
bool existsAt(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}
}

SettingsModel::SettingsModel(QObject *parent) : CleanerViewModel(parent) {}

RuleStore *SettingsModel::rules() const
{
    // The store belongs to the cleaner; callers get a plain pointer and must not keep it beyond
    // the cleaner's life.
    return m_cleaner ? &m_cleaner->rules() : nullptr;
}

QVariantList SettingsModel::ruleRows() const
{
    QVariantList rows;
    if (!m_cleaner)
        return rows;
    const RuleStore &store = m_cleaner->rules();
    for (const SortRule &rule : store.rules()) {
        const auto destination = store.destination(rule);
        // The id is written without braces, and show() parses that same text to find the rule
        // again.
        rows << QVariantMap{{QStringLiteral("id"), rule.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("symbol"), rule.symbol},
                            {QStringLiteral("name"), rule.name},
                            {QStringLiteral("destination"), store.displayDestination(rule)},
                            {QStringLiteral("canShow"), destination && existsAt(*destination)},
                            // Its folder is refused, so it moves nothing.
                            {QStringLiteral("refused"), !destination}};
    }
    return rows;
}

ShareCardContent SettingsModel::shareContent() const
{
    if (!m_cleaner)
        return {};
    return ShareCardContent::weekly(
        m_cleaner->stats(), [](qint64 n) { return CountText::word(n, QStringLiteral("file"), QStringLiteral("files")); },
        QStringLiteral("sorted"));
}

void SettingsModel::show(const QString &ruleId)
{
    if (!m_cleaner)
        return;
    const RuleStore &store = m_cleaner->rules();
    const auto rule = store.rule(QUuid::fromString(ruleId));
    if (!rule)
        return;
    // Looks at the disk again, because the folder may have gone since the row's canShow was
    // computed.
    if (const auto destination = store.destination(*rule); destination && existsAt(*destination))
        m_actions.reveal(*destination);
}
