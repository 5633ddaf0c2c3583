#pragma once

class Platform;
class QObject;

namespace PlaudaViews {
// Gives Tappora, the suite's tool or the stand-alone app, its capsule and its muted tray picture.
void attach(QObject &host, Platform &platform);
}
