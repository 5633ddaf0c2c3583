#pragma once

#include "CleanerViewModel.h"
#include "FileActions.h"
#include "ShareCard.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The panel's settings page: the rules with where their files go, and the numbers to share.
class SettingsModel : public CleanerViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RuleStore *rules READ rules NOTIFY changed FINAL)
    // One map per rule: id, symbol, name, destination, canShow.
    Q_PROPERTY(QVariantList ruleRows READ ruleRows NOTIFY changed FINAL)
    Q_PROPERTY(ShareCardContent shareContent READ shareContent NOTIFY changed FINAL)

public:
    explicit SettingsModel(QObject *parent = nullptr);

    void setFileActions(FileActions actions) { m_actions = std::move(actions); }
    RuleStore *rules() const;

    QVariantList ruleRows() const;
    ShareCardContent shareContent() const;

    // Shows the rule's destination folder in the file manager, when it exists.
    Q_INVOKABLE void show(const QString &ruleId);

private:
    FileActions m_actions = FileActions::desktop();
};
