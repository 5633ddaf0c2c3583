#pragma once

#include <QObject>
#include <QVariantList>

// Older stand-alone copies of the tools found next to the suite, described in one sentence, with
// a way to retire them. Finding and retiring copies is not built yet: the list stays empty, so
// the banner never shows.
class OlderApps : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList found READ found NOTIFY changed FINAL)
    Q_PROPERTY(QString summary READ summary NOTIFY changed FINAL)
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)

public:
    using QObject::QObject;

    QVariantList found() const { return m_found; }
    QString summary() const { return {}; }
    QString error() const { return m_error; }

    Q_INVOKABLE void refresh() {}
    Q_INVOKABLE void retire() {}

Q_SIGNALS:
    void changed();

private:
    QVariantList m_found;
    QString m_error;
};
