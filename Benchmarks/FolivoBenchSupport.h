#pragma once

// What Folivo's benchmark programs share: an offscreen application for the readers and the
// library, and the load average they print beside their figures.

#include <QFile>
#include <QGuiApplication>
#include <QString>

inline QGuiApplication &folivoBenchApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// "1.20 0.80 0.50": the machine's load over 1, 5 and 15 minutes.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QStringLiteral("?");
}
