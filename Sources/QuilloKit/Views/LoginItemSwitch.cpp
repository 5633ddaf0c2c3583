#include "LoginItemSwitch.h"

#include "LoginItem.h"

LoginItemSwitch::LoginItemSwitch(LoginItem &item, QString appName, QObject *parent)
    : QObject(parent), m_item(item), m_appName(std::move(appName)), m_enabled(item.isEnabled())
{
}

void LoginItemSwitch::reload()
{
    m_enabled = m_item.isEnabled();
    m_error.clear();
    Q_EMIT changed();
}

void LoginItemSwitch::setEnabled(bool enabled)
{
    if (m_item.setEnabled(enabled)) {
        // The failure's own words are for developers; the user gets one fixed sentence. The
        // switch falls back to what the system really has, and that read-back is no success, so
        // the sentence stays.
        m_error = QStringLiteral("Couldn't change this. Check that %1 can write to your autostart folder and try again.")
                      .arg(m_appName);
        m_enabled = m_item.isEnabled();
    } else {
        m_error.clear();
        m_enabled = enabled;
    }
    Q_EMIT changed();
}
