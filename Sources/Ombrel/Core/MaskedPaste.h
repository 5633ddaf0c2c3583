#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QUuid>

// One masked paste, as the recent list and the heads-up display show it.
struct MaskedPaste
{
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id FINAL)
    Q_PROPERTY(QDateTime date MEMBER date FINAL)
    Q_PROPERTY(QString appName MEMBER appName FINAL)
    Q_PROPERTY(int count MEMBER count FINAL)
    Q_PROPERTY(QStringList labels MEMBER labels FINAL)
    Q_PROPERTY(bool originalPasted MEMBER originalPasted FINAL)
    Q_PROPERTY(QString kinds READ kinds FINAL)

public:
    QUuid id;
    QDateTime date;
    QString appName; // the app, or "<site> in <browser>"
    int count = 0;   // secrets masked
    QStringList labels; // distinct, in text order
    bool originalPasted = false; // the user pasted this paste's original with the shortcut

    // The labels line: the first three labels and how many more.
    QString kinds() const;
    // "1 secret · <app> · 2 minutes ago", the time told relative to `now`.
    Q_INVOKABLE QString detail(const QDateTime &now) const;

    friend bool operator==(const MaskedPaste &, const MaskedPaste &) = default;
};
