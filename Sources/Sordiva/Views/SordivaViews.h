#pragma once

#include <QImage>

class Platform;
class QObject;

// The red muted microphone the tray shows while Sordiva holds a mute: drawn once, 15 points, in
// the palette's red and never recoloured as the tray's own glyph is.
namespace MenuBarIcon {
const QImage &muted();
}

namespace SordivaViews {
// Gives Sordiva, the suite's tool or the stand-alone app, its muted picture.
void attach(QObject &host, Platform &platform);
}
