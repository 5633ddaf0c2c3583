#pragma once

class Platform;
class QObject;

namespace FolivoViews {
// Gives Folivo's tool its search window.
void attach(QObject &host, Platform &platform);
}
