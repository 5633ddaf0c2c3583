/*
 * Draws a tool's numbers onto a fixed-size image and delivers it as an image, as PNG bytes or on
 * the clipboard. copy() calls png(), which calls render(), and a failure travels back as a null
 * image, then empty bytes, then false. ShareCards is the thin QML layer on top: it builds the
 * weekly content and finds the application's clipboard.
 */
#include "ShareCard.h"

#include "QuilloStats.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

const QString ShareCard::webHost = QStringLiteral("quillo.org");

namespace {
// These colours are fixed and do not come from Palette, so a card looks the same under a light and
// a dark desktop.
const QColor ink = QColor::fromRgbF(0.043f, 0.051f, 0.078f);
const QColor slate = QColor::fromRgbF(0.337f, 0.376f, 0.455f);
const QColor line = QColor::fromRgbF(0.882f, 0.898f, 0.937f);
const QColor paper = QColor::fromRgbF(0.984f, 0.984f, 0.992f);
const QColor mist = QColor::fromRgbF(0.945f, 0.953f, 0.976f);
const QColor blue = QColor::fromRgbF(0.184f, 0.337f, 0.878f);

// The margin on all four sides. It leaves 1080 - 2 × 84 = 912 pixels for the content.
constexpr double inset = 84;

QFont systemFont(double pixels, QFont::Weight weight, double letterSpacing = 0, bool monospaced = false)
{
    QFont font = QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    // Sized in pixels rather than points, so the layout does not depend on the screen's
    // resolution.
    font.setPixelSize(int(std::lround(pixels)));
    font.setWeight(weight);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}
}

// A missing or NaN share counts as 0 and others are held to 0...1. The result is never below 24,
// so a tiny share still shows: on a bar of 912, a share of 0.25 fills 228, while 0.01 would fill
// about 9 and is raised to 24.
double ShareCard::shareFillWidth(double barWidth, std::optional<double> share)
{
    double fraction = share.value_or(0.0);
    if (std::isnan(fraction))
        fraction = 0.0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    return std::max(24.0, barWidth * fraction);
}

// The header is laid out from the top and the footer and rows from the bottom, so both must be
// measured before the number block can be centred between them. Heights come from font metrics
// because the system font differs between desktops.
QImage ShareCard::render(const QuilloApp &app, const ShareCardContent &content, const QImage &icon)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    const double left = inset;
    const double right = width - inset;
    const double contentWidth = right - left;

    // Header at the top.
    double x = left;
    const QFont nameFont = systemFont(44, QFont::DemiBold, -0.8);
    const QFontMetricsF nameMetrics(nameFont);
    // The taller of icon and name sets the height, and both are centred in it. Without an icon the
    // name starts at the left margin.
    const double headerHeight = std::max(icon.isNull() ? 0.0 : 96.0, nameMetrics.height());
    if (!icon.isNull()) {
        p.drawImage(QRectF(x, inset + (headerHeight - 96) / 2, 96, 96), icon);
        x += 96 + 24;
    }
    p.setFont(nameFont);
    p.setPen(ink);
    p.drawText(QRectF(x, inset, right - x, headerHeight), Qt::AlignLeft | Qt::AlignVCenter, app.name);

    // Footer and rows box at the bottom, measured upwards.
    const QFont footerFont = systemFont(26, QFont::Normal, 0, true);
    const double footerHeight = QFontMetricsF(footerFont).height();
    const double footerTop = height - inset - footerHeight;
    p.setFont(footerFont);
    p.setPen(slate);
    p.drawText(QRectF(left, footerTop, contentWidth, footerHeight), Qt::AlignLeft | Qt::AlignVCenter,
               webHost + QLatin1Char('/') + app.slug);
    p.drawText(QRectF(left, footerTop, contentWidth, footerHeight), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Counted on my computer"));

    const QFont rowFont = systemFont(33, QFont::Medium);
    const double rowTextHeight = QFontMetricsF(rowFont).height();
    // The 44 is 22 above and 22 below the text, matching the y + 22 where each row is drawn.
    const double rowHeight = rowTextHeight + 44;
    // Separators stand only between rows, so three rows take three row heights plus 2 × 2 pixels.
    // The drawing loop must advance by the same amounts to end at the box's lower edge.
    const double boxHeight = content.rows.isEmpty()
        ? 0
        : content.rows.size() * rowHeight + (content.rows.size() - 1) * 2;
    // With no rows the box has no height, and this is simply the lower limit of the number block,
    // 36 above the footer.
    const double boxTop = footerTop - 36 - boxHeight;
    if (!content.rows.isEmpty()) {
        QPainterPath box;
        box.addRoundedRect(QRectF(left, boxTop, contentWidth, boxHeight), 24, 24);
        p.fillPath(box, mist);
        double y = boxTop;
        p.setFont(rowFont);
        for (qsizetype i = 0; i < content.rows.size(); ++i) {
            if (i > 0) {
                p.fillRect(QRectF(left + 36, y, contentWidth - 72, 2), line);
                y += 2;
            }
            const QRectF text(left + 36, y + 22, contentWidth - 72, rowTextHeight);
            p.setPen(slate);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, content.rows[i].label);
            p.setPen(ink);
            p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, content.rows[i].value);
            y += rowHeight;
        }
    }

    // The number block sits in the middle of what is left.
    const QFont eyebrowFont = systemFont(32, QFont::Medium, 0, true);
    QFont numberFont = systemFont(280, QFont::Bold, -14);
    const QFont labelFont = systemFont(58, QFont::DemiBold, -1.2);
    // The number shrinks to fit the width, down to 0.4 of its size.
    for (double scale = 1.0; scale >= 0.4; scale -= 0.02) {
        numberFont = systemFont(280 * scale, QFont::Bold, -14 * scale);
        if (QFontMetricsF(numberFont).horizontalAdvance(content.number) <= contentWidth)
            break;
    }
    const double eyebrowHeight = QFontMetricsF(eyebrowFont).height();
    const double numberHeight = QFontMetricsF(numberFont).height();
    const QFontMetricsF labelMetrics(labelFont);
    const QRectF labelBounds = labelMetrics.boundingRect(QRectF(0, 0, contentWidth, labelMetrics.height() * 2),
                                                        Qt::TextWordWrap, content.label);
    // The wrapped label may measure taller than the rectangle given, so its height is capped at
    // two lines to keep a long label from pushing into the rows.
    const double labelHeight = std::min(labelBounds.height(), labelMetrics.height() * 2);
    // The gap of 40 and the bar of 28 must match the values used when the bar is drawn below.
    const double shareHeight = content.share ? 40 + 28 : 0;
    const double blockHeight = eyebrowHeight + 16 + numberHeight + labelHeight + shareHeight;
    const double freeTop = inset + headerHeight;
    // Held at zero, so a block too tall for the gap starts right under the header instead of
    // sliding up over it. With the header ending at 180, the box at 900 and a block of 500, 220 is
    // free and the block starts at 290.
    const double freeSpace = std::max(0.0, boxTop - freeTop - blockHeight);
    double y = freeTop + freeSpace / 2;

    p.setFont(eyebrowFont);
    p.setPen(blue);
    p.drawText(QRectF(left, y, contentWidth, eyebrowHeight), Qt::AlignLeft | Qt::AlignVCenter, content.eyebrow);
    y += eyebrowHeight + 16;
    p.setFont(numberFont);
    p.setPen(ink);
    p.drawText(QRectF(left, y, contentWidth, numberHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(numberFont).elidedText(content.number, Qt::ElideRight, contentWidth));
    y += numberHeight;
    p.setFont(labelFont);
    p.drawText(QRectF(left, y, contentWidth, labelHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               content.label);
    y += labelHeight;
    if (content.share) {
        y += 40;
        QPainterPath track;
        track.addRoundedRect(QRectF(left, y, contentWidth, 28), 14, 14);
        p.fillPath(track, line);
        QPainterPath fill;
        fill.addRoundedRect(QRectF(left, y, shareFillWidth(contentWidth, content.share), 28), 14, 14);
        p.fillPath(fill, blue);
    }
    p.end();
    return image;
}

// Empty bytes mean that the image could not be made or could not be encoded.
QByteArray ShareCard::png(const QuilloApp &app, const ShareCardContent &content, const QImage &icon)
{
    const QImage image = render(app, content, icon);
    if (image.isNull())
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return data;
}

bool ShareCard::copy(const QuilloApp &app, const ShareCardContent &content, QClipboard &clipboard)
{
    // No icon is passed, so a copied card has only the name in its header.
    const QByteArray data = png(app, content);
    if (data.isEmpty())
        return false;
    // The clipboard takes ownership of the mime data, so it must not be deleted here.
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), data);
    clipboard.setMimeData(mime, QClipboard::Clipboard);
    return true;
}

ShareCardContent ShareCards::weekly(QuilloStats *stats, const QString &one, const QString &many,
                                    const QString &verb) const
{
    if (!stats)
        return {};
    // The unit is chosen by exact count, so 0 takes `many` as well. The lambda refers to this
    // call's arguments and must not be kept beyond it.
    return ShareCardContent::weekly(*stats, [&](qint64 n) { return n == 1 ? one : many; }, verb);
}

bool ShareCards::copy(const QuilloApp &app, const ShareCardContent &content) const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard && ShareCard::copy(app, content, *clipboard);
}
