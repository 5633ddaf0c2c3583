#pragma once

#include "FileActions.h"
#include "SortRule.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "RuleStore.h"

// The rules editor's state and words: which rule is selected, the sidebar rows, the selected
// rule's detail, the text typed into the add-types field and the note of the last add. The rules
// themselves stay in the store; every edit goes through it and the editor redraws from what it
// publishes.
class RulesEditorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RuleStore *rules READ rules WRITE setRules NOTIFY changed FINAL)
    Q_PROPERTY(QString selection READ selectionText NOTIFY changed FINAL)
    // One map per rule: id, symbol, title, detail.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed FINAL)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed FINAL)
    Q_PROPERTY(QString footer READ footer NOTIFY changed FINAL)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY changed FINAL)
    Q_PROPERTY(QString name READ name NOTIFY changed FINAL)
    Q_PROPERTY(QString nameProblem READ nameProblem NOTIFY changed FINAL)
    Q_PROPERTY(QString destination READ destination NOTIFY changed FINAL)
    Q_PROPERTY(bool hasCustomDestination READ hasCustomDestination NOTIFY changed FINAL)
    Q_PROPERTY(bool canShowDestination READ canShowDestination NOTIFY changed FINAL)
    Q_PROPERTY(bool pointsAtSource READ pointsAtSource NOTIFY changed FINAL)
    Q_PROPERTY(bool needsAttention READ needsAttention NOTIFY changed FINAL)
    Q_PROPERTY(QString destinationCaption READ destinationCaption NOTIFY changed FINAL)
    Q_PROPERTY(QString useDefaultHelp READ useDefaultHelp NOTIFY changed FINAL)
    Q_PROPERTY(QStringList extensions READ extensions NOTIFY changed FINAL)
    Q_PROPERTY(QString newTypes READ newTypes WRITE setNewTypes NOTIFY changed FINAL)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed FINAL)
    Q_PROPERTY(QString note READ note NOTIFY changed FINAL)

public:
    explicit RulesEditorModel(QObject *parent = nullptr);

    RuleStore *rules() const { return m_rules; }
    void setRules(RuleStore *rules);
    void setFileActions(FileActions actions) { m_actions = std::move(actions); }

    const std::optional<QUuid> &selection() const { return m_selection; }
    QString selectionText() const;
    QVariantList rows() const;
    bool canDelete() const { return m_selection.has_value(); }
    QString footer() const;

    bool hasDetail() const { return selected().has_value(); }
    QString name() const;
    const QString &nameProblem() const { return m_nameProblem; }
    QString destination() const;
    bool hasCustomDestination() const;
    bool canShowDestination() const;
    bool pointsAtSource() const;
    // The selected rule moves nothing: it points at the source folder, or its folder is refused.
    bool needsAttention() const;
    QString destinationCaption() const;
    QString useDefaultHelp() const;
    QStringList extensions() const;
    const QString &newTypes() const { return m_newTypes; }
    void setNewTypes(const QString &text);
    bool canAdd() const;
    QString note() const { return m_note.value_or(QString()); }

    // The editor came on screen: with nothing selected, the first rule is.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void select(const QString &id);
    void select(const std::optional<QUuid> &id);
    Q_INVOKABLE void addRule();
    // Removes the selected rule and selects the one that followed it, else the new last one.
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void restoreDefaults();
    Q_INVOKABLE void rename(const QString &name);
    Q_INVOKABLE void chooseDestination();
    Q_INVOKABLE void useDefaultDestination();
    Q_INVOKABLE void showDestination();
    Q_INVOKABLE void addTypes();
    Q_INVOKABLE void removeType(const QString &extension);

    static QString ruleTitle(const SortRule &rule);
    static QString typesCount(const SortRule &rule);

Q_SIGNALS:
    void changed();

private:
    std::optional<SortRule> selected() const;
    std::optional<QString> destinationFolder() const;

    QPointer<RuleStore> m_rules;
    std::optional<QUuid> m_selection;
    QString m_newTypes;
    std::optional<QString> m_note;
    QString m_nameProblem;
    FileActions m_actions = FileActions::desktop();
};
