#pragma once

class QQmlEngine;

// Prepares an engine for the kit's views: the symbol images and the display face.
namespace KitViews {
void prepare(QQmlEngine &engine);
// Registers the display face carried in the resources (once per process).
void registerFonts();
}
