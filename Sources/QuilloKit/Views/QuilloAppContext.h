#pragma once

#include "QuilloApp.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class LoginItemSwitch;

// The running application as its windows see it: its record (the suite's, or a stand-alone
// tool's) and its open-at-login switch. Every application hands one to the root of its windows.
class QuilloAppContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(QuilloApp app READ app CONSTANT FINAL)
    Q_PROPERTY(LoginItemSwitch *loginItem READ loginItem CONSTANT FINAL)
    Q_PROPERTY(QString version READ version CONSTANT FINAL)

public:
    QuilloAppContext(QuilloApp app, LoginItemSwitch *loginItem, QObject *parent = nullptr)
        : QObject(parent), m_app(std::move(app)), m_loginItem(loginItem) {}

    const QuilloApp &app() const { return m_app; }
    LoginItemSwitch *loginItem() const { return m_loginItem; }
    QString version() const { return QuilloApp::version().value_or(QString()); }

    // Opens a link (web page or mail) in the user's default application.
    Q_INVOKABLE void openLink(const QString &url) const;
    // Ends the application; every tool stops and puts back what it changed.
    Q_INVOKABLE void quit() const;

private:
    QuilloApp m_app;
    LoginItemSwitch *m_loginItem = nullptr;
};
