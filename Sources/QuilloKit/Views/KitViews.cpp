#include "KitViews.h"

#include "Palette.h"
#include "QuilloFont.h"
#include "Symbols.h"

#include <QQmlEngine>

void KitViews::registerFonts()
{
    static const bool registered = [] {
        QuilloFont::registerDirectory(QStringLiteral(":/QuilloKit/Fonts"));
        return true;
    }();
    Q_UNUSED(registered);
}

void KitViews::prepare(QQmlEngine &engine)
{
    registerFonts();
    Palette::applyToControls();
    // Our modules live under this resource prefix; Qt 6.4 does not search it by itself.
    engine.addImportPath(QStringLiteral(":/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
}
