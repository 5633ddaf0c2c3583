/*
 * Renders the muted-microphone image on first use, keeps it for the life of the process, and hands
 * it to the host, whichever of the two known types it is; another host is left untouched.
 */
#include "SordivaViews.h"

#include "Palette.h"
#include "SordivaApp.h"
#include "SordivaTool.h"
#include "Symbols.h"

namespace {
constexpr int pointSize = 15;
constexpr int scale = 2; // drawn at twice its size for sharp trays
}

const QImage &MenuBarIcon::muted()
{
    static const QImage picture = [] {
        QImage image = Symbols::render(QStringLiteral("mic.slash.fill"), QSize(pointSize * scale, pointSize * scale),
                                       Palette::fixed(false)->red());
        // A transparent 30 by 30 pixel image stands in when rendering yields nothing, so callers
        // still get a non-null picture.
        if (image.isNull()) {
            image = QImage(pointSize * scale, pointSize * scale, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        }
        image.setDevicePixelRatio(scale);
        image.setText(QStringLiteral("Description"), QStringLiteral("Mic muted"));
        return image;
    }();
    return picture;
}

void SordivaViews::attach(QObject &host, Platform &)
{
    if (auto *tool = qobject_cast<SordivaTool *>(&host))
        tool->setMutedPicture(MenuBarIcon::muted());
    else if (auto *app = qobject_cast<SordivaApp *>(&host))
        app->setMutedPicture(MenuBarIcon::muted());
}
