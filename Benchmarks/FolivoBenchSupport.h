#pragma once

// What Folivo's benchmark programs share: an offscreen application for the readers and the
// library, the load average they print beside their figures, and the 40 decks LibreOffice makes.

#include "../Tests/FolivoTests/TestDecks.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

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

// The 40 decks LibreOffice makes here, written to <root>/decks: their slide counts, or none with
// the benchmark skipped when LibreOffice is missing or did not make them all.
inline std::vector<int> fortyDecksOrSkip(benchmark::State &state, const QTemporaryDir &root)
{
    if (!TestDecks::ensure().ok()) {
        state.SkipWithError("LibreOffice is not installed");
        return {};
    }
    const QString decks = root.filePath(QStringLiteral("decks"));
    const QString scratch = root.filePath(QStringLiteral("scratch"));
    QDir().mkpath(decks);
    QDir().mkpath(scratch);
    std::vector<int> slides = TestDecks::writeFortyDecks(decks, scratch);
    if (slides.size() != 40 || QDir(decks).entryList(QDir::Files).size() != 40) {
        state.SkipWithError("LibreOffice did not make the decks");
        return {};
    }
    return slides;
}
