#pragma once

#include <QQuickImageProvider>
#include <QString>

// The symbols the views and tool records ask for by name: dotted names that say what is drawn
// ("mic.slash", "gearshape"), one vocabulary for every module, drawn with one freely licensed icon
// set kept in the resources. One table maps each name to its file; a name without an entry draws
// a neutral circle rather than nothing.
class Symbols
{
public:
    Symbols() = delete;

    // The resource path of the SVG that draws `name`, falling back to the neutral icon.
    static QString fileFor(const QString &name);
    static bool hasSymbol(const QString &name);
    // The symbol drawn at `size` pixels in `color`.
    static QImage render(const QString &name, const QSize &size, const QColor &color);
};

// "image://symbol/<name>?color=<#rrggbbaa>" for QML images.
class SymbolImageProvider : public QQuickImageProvider
{
public:
    SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
