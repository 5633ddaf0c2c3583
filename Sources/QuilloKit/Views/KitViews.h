#pragma once

class QQmlEngine;

// Prepares an engine for the kit's views: the symbol images, the display face, and the scheme's
// colours for the standard controls.
namespace KitViews {
void prepare(QQmlEngine &engine);
// Registers the display face carried in the resources (once per process).
void registerFonts();
// What every engine's views share, done once for the process: the display face and the scheme's
// colours for the standard controls. prepare() does it too; a start may do it a step earlier.
void prepareLook();
// Picks how the windows are drawn, before the first one is made: where no GPU is there to draw
// with, Qt Quick's own software renderer. Drawing through OpenGL would then mean Mesa's software
// rasteriser, whose loading and shader compiling hold the GUI thread for a good part of a second
// at start and again as each window first shows; these flat views need none of it. A choice
// made in the environment (QT_QUICK_BACKEND, QSG_RHI_BACKEND) stands.
void chooseRenderer();
}
