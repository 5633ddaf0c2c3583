#pragma once

#include "CleanerViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The line under the Clean button: what the last clean or undo did, or, when there is nothing
// new to report, when the clean that can still be undone happened.
class StatusLineModel : public CleanerViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY changed FINAL)
    Q_PROPERTY(QString text READ text NOTIFY changed FINAL)
    // After a clean in which moves failed: " · <n> couldn't be moved", drawn in the attention colour.
    Q_PROPERTY(QString failedText READ failedText NOTIFY changed FINAL)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed FINAL)
    Q_PROPERTY(bool warning READ warning NOTIFY changed FINAL)
    Q_PROPERTY(bool showsUndo READ showsUndo NOTIFY changed FINAL)

public:
    enum class State { Nothing, Cleaned, Undone, LastClean };
    Q_ENUM(State)

    explicit StatusLineModel(QObject *parent = nullptr);


    State state() const;
    QString text() const;
    QString failedText() const;
    QString symbol() const;
    bool warning() const;
    bool showsUndo() const;

    Q_INVOKABLE void undo();

    // "Moved 3 files · 1 installer to the Trash", "Moved 2 installers to the Trash", "Nothing was moved".
    static QString summary(int moved, int trashed);
    static QString undoneText(int restored, int failed);
    // "Last clean moved 3 files from Desktop 5 minutes ago".
    static QString lastCleanText(const CleanRecord &record, const QDateTime &now);
};
