/*
 * Finds out at run time which of two hosts it was given and hands it ownership of a new
 * HUDController; other objects are left unchanged.
 */
#include "OmbrelViews.h"

#include "HUDController.h"
#include "OmbrelApp.h"
#include "OmbrelTool.h"
#include "Platform.h"

void OmbrelViews::attach(QObject &host, Platform &platform)
{
    if (auto *tool = qobject_cast<OmbrelTool *>(&host))
        tool->setHeadsUp(std::make_unique<HUDController>(platform.scheduler()));
    else if (auto *app = qobject_cast<OmbrelApp *>(&host))
        app->setHeadsUp(std::make_unique<HUDController>(platform.scheduler()));
}
