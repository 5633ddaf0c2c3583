#pragma once

#include <QList>
#include <QString>

// The suite's description of a tool that is not running: a pitch, and what the tool will use.
struct ToolBrief
{
    struct Use
    {
        QString symbol;
        QString text;
        friend bool operator==(const Use &, const Use &) = default;
    };

    QString pitch;
    QList<Use> uses;

    // The entry for a tool id; an empty brief for any other id.
    static ToolBrief of(const QString &id);
};
