#pragma once

#include "ShareCard.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QuilloStats;

// The sentences of Veilo's panel that depend on its state and tables, built where they can be
// tested; the views read them through the QML singleton.
class PanelTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString aiAppsNote READ aiAppsNote CONSTANT FINAL)
    Q_PROPERTY(QString aiSitesNote READ aiSitesNote CONSTANT FINAL)
    Q_PROPERTY(QString terminalsNote READ terminalsNote CONSTANT FINAL)
    Q_PROPERTY(QString editorsNote READ editorsNote CONSTANT FINAL)

public:
    using QObject::QObject;

    // "Into ChatGPT, Claude, AI sites and terminals", or "No apps chosen in Settings".
    Q_INVOKABLE static QString targetsSummary(bool aiApps, bool aiSites, bool terminals, bool editors);
    // "Masked 3 secrets in 2 pastes today", or "Nothing masked today".
    Q_INVOKABLE static QString todayLine(int secrets, int pastes);
    // The title over the explanation while no paste is listed: "Masked 2 today".
    Q_INVOKABLE static QString emptyTitle(int secrets);
    Q_INVOKABLE static QString secretsUnit(qint64 count); // "secret" or "secrets"
    // The share row's numbers: this week's secrets masked, or all of them so far.
    Q_INVOKABLE static ShareCardContent weekly(QuilloStats *stats);

    // The notes under the four kinds of app, counted from the tables.
    static QString aiAppsNote();
    static QString aiSitesNote();
    static QString terminalsNote();
    static QString editorsNote();
};
