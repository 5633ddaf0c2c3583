#pragma once

class QQmlEngine;

// Prepares an engine for the kit's views: the symbol images, the display face, and the scheme's
// colours for the standard controls.
namespace KitViews {
void prepare(QQmlEngine &engine);
// Registers the display face carried in the resources (once per process).
void registerFonts();
}
