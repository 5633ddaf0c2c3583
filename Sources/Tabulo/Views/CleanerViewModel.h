#pragma once

#include "DesktopCleaner.h"
#include "RuleStore.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The base of the panel's view models: the cleaner whose state they word. Every change of the
// cleaner or of its rules is announced as a change of the view model, which reads everything
// afresh and keeps nothing.
class CleanerViewModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(DesktopCleaner *cleaner READ cleaner WRITE setCleaner NOTIFY changed FINAL)

public:
    explicit CleanerViewModel(QObject *parent = nullptr) : QObject(parent) {}

    DesktopCleaner *cleaner() const { return m_cleaner; }
    void setCleaner(DesktopCleaner *cleaner)
    {
        if (m_cleaner == cleaner)
            return;
        if (m_cleaner) {
            disconnect(m_cleaner, nullptr, this, nullptr);
            disconnect(&m_cleaner->rules(), nullptr, this, nullptr);
        }
        m_cleaner = cleaner;
        if (m_cleaner) {
            connect(m_cleaner, &DesktopCleaner::changed, this, &CleanerViewModel::changed);
            connect(&m_cleaner->rules(), &RuleStore::changed, this, &CleanerViewModel::changed);
        }
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

protected:
    QPointer<DesktopCleaner> m_cleaner;
};
