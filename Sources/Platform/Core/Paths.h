#pragma once

#include <QString>

// Where per-user files live. The real backend follows the XDG base-directory rules; tests root
// every folder in a temporary directory.
class Paths
{
public:
    enum class UserFolder { Desktop, Documents, Downloads, Pictures, Home };

    virtual ~Paths() = default;
    virtual QString configHome() const = 0;       // $XDG_CONFIG_HOME
    virtual QString dataHome() const = 0;         // $XDG_DATA_HOME
    virtual QString userFolder(UserFolder folder) const = 0;
};

class XdgPaths final : public Paths
{
public:
    QString configHome() const override;
    QString dataHome() const override;
    QString userFolder(UserFolder folder) const override;
};
