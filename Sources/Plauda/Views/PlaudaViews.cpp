#include "PlaudaViews.h"

#include "PlaudaApp.h"
#include "PlaudaHUD.h"
#include "PlaudaTool.h"
#include "Platform.h"
#include "Symbols.h"

namespace {
void give(PlaudaParts &parts, Platform &platform)
{
    parts.hud = std::make_unique<PlaudaHUD>(platform.scheduler());
    // A template picture: the tray's colours are applied to it like to every symbol there.
    parts.mutedPicture = Symbols::render(QStringLiteral("mic.slash.fill"), QSize(32, 32), Qt::black);
}
}

void PlaudaViews::attach(QObject &host, Platform &platform)
{
    if (auto *tool = qobject_cast<PlaudaTool *>(&host))
        give(tool->parts(), platform);
    else if (auto *app = qobject_cast<PlaudaApp *>(&host))
        give(app->parts(), platform);
}
