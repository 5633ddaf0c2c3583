#pragma once

#include "CleanerViewModel.h"
#include "FileActions.h"
#include "SourceProblem.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The folder being tidied as the panel shows it: the source picker and bar, the settings' folder
// section, and the view shown when the folder cannot be read.
class SourceModel : public CleanerViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder NOTIFY changed FINAL)
    Q_PROPERTY(QString path READ path NOTIFY changed FINAL)
    Q_PROPERTY(Kind kind READ kind NOTIFY changed FINAL)
    Q_PROPERTY(QString otherTitle READ otherTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString staysText READ staysText NOTIFY changed FINAL)
    Q_PROPERTY(bool noAccess READ noAccess NOTIFY changed FINAL)
    Q_PROPERTY(QString noAccessTitle READ noAccessTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString noAccessText READ noAccessText NOTIFY changed FINAL)

public:
    enum class Kind { Desktop, Downloads, Documents, Other };
    Q_ENUM(Kind)

    // Why a folder cannot be sorted, from what the file system says about it now.
    using Problem = SourceProblem::Kind;

    explicit SourceModel(QObject *parent = nullptr);

    void setFileActions(FileActions actions) { m_actions = std::move(actions); }

    QString folder() const;
    QString path() const; // with the home folder written "~"
    Kind kind() const;
    QString otherTitle() const;
    QString staysText() const;
    // The last listing of the folder failed.
    bool noAccess() const;
    QString noAccessTitle() const;
    QString noAccessText() const;

    // Sorts the user's Desktop, Downloads or Documents folder.
    Q_INVOKABLE void chooseHomeFolder(Kind kind);
    // Asks for any folder; cancelling changes nothing.
    Q_INVOKABLE void chooseFolder();
    // Opens the file manager where the folder's permissions can be looked at: at the folder
    // itself, or at the nearest folder above it that exists.
    Q_INVOKABLE void showInFileManager();
    Q_INVOKABLE void tryAgain();

    static Problem problemWith(const QString &folder);
    static QString problemText(Problem problem, const QString &path);

private:
    FileActions m_actions = FileActions::desktop();
};
