#pragma once

class Platform;
class QObject;

namespace OmbrelViews {
// Gives Veilo, the suite's tool or the stand-alone app, its heads-up display.
void attach(QObject &host, Platform &platform);
}
