#pragma once

class Platform;
class QObject;

namespace FolivoViews {
// Gives Folivo's tool, or the stand-alone app, its search window and the panel its folder dialog.
void attach(QObject &host, Platform &platform);
}
