#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LoginItem;

// The open-at-login switch of the running application: what it shows, and the sentence shown
// under it after a change the system refused.
class LoginItemSwitch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed FINAL)
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)
    Q_PROPERTY(QString appName READ appName CONSTANT FINAL)

public:
    LoginItemSwitch(LoginItem &item, QString appName, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    // Asks the system; on failure the switch shows the real state again and the error stays
    // until a change succeeds.
    void setEnabled(bool enabled);
    const QString &error() const { return m_error; }
    const QString &appName() const { return m_appName; }
    // Reads the real state again and clears the error, as when the switch is shown anew.
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void changed();

private:
    LoginItem &m_item;
    QString m_appName;
    bool m_enabled = false;
    QString m_error;
};
