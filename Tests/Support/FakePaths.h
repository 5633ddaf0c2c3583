/*
 * Answers each path question by joining fixed names to the root of one QTemporaryDir, without
 * looking at the disk.
 */
#pragma once

#include "Paths.h"

#include <QDir>
#include <QTemporaryDir>

// Every per-user folder inside one temporary directory, removed with the object.
class FakePaths final : public Paths
{
public:
    // mkpath makes home as well as Desktop. The config, data and other user folders are only names
    // until some code creates them.
    FakePaths() { QDir(m_root.path()).mkpath(QStringLiteral("home/Desktop")); }

    QString root() const { return m_root.path(); }
    QString configHome() const override { return m_root.path() + QStringLiteral("/config"); }
    QString dataHome() const override { return m_root.path() + QStringLiteral("/data"); }
    QString userFolder(UserFolder folder) const override
    {
        const QString home = m_root.path() + QStringLiteral("/home");
        switch (folder) {
        case UserFolder::Desktop:
            return home + QStringLiteral("/Desktop");
        case UserFolder::Documents:
            return home + QStringLiteral("/Documents");
        case UserFolder::Downloads:
            return home + QStringLiteral("/Downloads");
        case UserFolder::Pictures:
            return home + QStringLiteral("/Pictures");
        // Home leaves the switch for the return below, which also covers a value outside the
        // enumerators.
        case UserFolder::Home:
            break;
        }
        return home;
    }

private:
    QTemporaryDir m_root;
};
