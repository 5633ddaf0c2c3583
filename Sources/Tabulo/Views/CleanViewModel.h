#pragma once

#include "CleanerViewModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the clean view shows of the cleaner's last scan: the title, one row per rule that takes
// files, the installers that go to the Trash, the files that stay, and the Clean button's title.
// Everything is read afresh from the cleaner; nothing is kept here.
class CleanViewModel : public CleanerViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int total READ total NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    // One map per rule that takes files: id, symbol, name, count, preview, help.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed FINAL)
    Q_PROPERTY(int installedCount READ installedCount NOTIFY changed FINAL)
    Q_PROPERTY(QString installedPreview READ installedPreview NOTIFY changed FINAL)
    Q_PROPERTY(QString installedHelp READ installedHelp NOTIFY changed FINAL)
    Q_PROPERTY(QString otherText READ otherText NOTIFY changed FINAL)
    Q_PROPERTY(int keptCount READ keptCount NOTIFY changed FINAL)
    Q_PROPERTY(QString keptText READ keptText NOTIFY changed FINAL)
    Q_PROPERTY(QString cleanTitle READ cleanTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString emptyHeadline READ emptyHeadline NOTIFY changed FINAL)
    Q_PROPERTY(QString emptyDetail READ emptyDetail NOTIFY changed FINAL)

public:
    explicit CleanViewModel(QObject *parent = nullptr);


    int total() const;
    QString title() const;
    QVariantList rows() const;
    int installedCount() const;
    QString installedPreview() const;
    QString installedHelp() const;
    QString otherText() const;
    int keptCount() const;
    QString keptText() const;
    QString cleanTitle() const;
    QString emptyHeadline() const;
    QString emptyDetail() const;

    Q_INVOKABLE void clean();
    // Turns on trashing installers of installed apps; the cleaner saves it and scans again.
    Q_INVOKABLE void trashThemInstead();

    static QString title(int total);
    // The first two of `count` names joined by ", ", then " +<count - 2>" when there are more.
    static QString preview(const QStringList &firstNames, qsizetype count);
    static QString preview(const QList<QByteArray> &paths);
    static QString otherLine(int other);
    static QString emptyDetail(int other);
    static QString keptLine(int count);
    static QString installedHelp(const QList<DesktopCleaner::InstalledInstaller> &items);

private:
    QString folder() const;
};
