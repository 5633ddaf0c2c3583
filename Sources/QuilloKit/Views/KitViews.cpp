#include "KitViews.h"

#include "Palette.h"
#include "QuilloFont.h"
#include "Symbols.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cstdlib>

#include <xcb/xcb.h>

namespace {

// Whether the X server lets its clients draw on the GPU themselves (DRI3 or DRI2); a virtual
// server such as Xvfb does not.
bool xServerRendersDirectly()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return true;
    bool direct = false;
    for (const QByteArray name : {QByteArrayLiteral("DRI3"), QByteArrayLiteral("DRI2")}) {
        xcb_query_extension_reply_t *reply =
            xcb_query_extension_reply(c, xcb_query_extension(c, uint16_t(name.size()), name.constData()), nullptr);
        direct = direct || (reply && reply->present);
        std::free(reply);
    }
    return direct;
}

}

void KitViews::chooseRenderer()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return;
    const bool gpu = !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
    if (!gpu || !xServerRendersDirectly())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void KitViews::registerFonts()
{
    static const bool registered = [] {
        QuilloFont::registerDirectory(QStringLiteral(":/QuilloKit/Fonts"));
        return true;
    }();
    Q_UNUSED(registered);
}

void KitViews::prepareLook()
{
    registerFonts();
    Palette::applyToControls();
}

void KitViews::prepare(QQmlEngine &engine)
{
    prepareLook();
    // Our modules live under this resource prefix; Qt 6.4 does not search it by itself.
    engine.addImportPath(QStringLiteral(":/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
}
