#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Pictures Folivo draws itself.
namespace SlideArt {

// A 640 × 360 JPEG card standing in for a slide read without pictures: the title (or
// "Slide <number>"), the first seven body lines as bullets, and the note "Text only". Any
// thread; needs the application's fonts, so a GUI application object must exist.
std::optional<QByteArray> textCard(const QString &title, const QString &body, qint64 number);

} // namespace SlideArt
