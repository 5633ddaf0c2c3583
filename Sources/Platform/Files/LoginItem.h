#pragma once

#include <QString>

#include <optional>

// Whether the running application opens when the user logs in. The Linux backend keeps an XDG
// autostart entry for it.
class LoginItem
{
public:
    virtual ~LoginItem() = default;
    virtual bool isEnabled() const = 0;
    // Nothing on success; on failure, why (for the developer; the user sees a fixed sentence).
    virtual std::optional<QString> setEnabled(bool enabled) = 0;
};

// "<config home>/autostart/<id>.desktop", naming the running executable.
class XdgAutostartLoginItem final : public LoginItem
{
public:
    XdgAutostartLoginItem(QString configHome, QString id, QString name, QString executable);

    bool isEnabled() const override;
    std::optional<QString> setEnabled(bool enabled) override;

    QString entryPath() const;

private:
    QString m_configHome;
    QString m_id;
    QString m_name;
    QString m_executable;
};
