/*
 * Paints a card into an image in memory and hands it back as JPEG bytes. textCard fills the
 * background, then draws the heading, the bullets and a small label with one painter, setting font
 * and pen before each because the painter keeps them. The bullets go through drawWrapped, which
 * measures with whatever font the painter holds at that moment, so the font has to be set before
 * the call. The painter's block closes before the image is encoded.
 */
#include "SlideArt.h"

#include "SearchText.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTextLayout>

using namespace Qt::Literals::StringLiterals;

namespace SlideArt {

namespace {

QColor srgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QFont font(QFontDatabase::SystemFont kind, int pixels, QFont::Weight weight)
{
    QFont f = QFontDatabase::systemFont(kind);
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// Lays the text out in `rect`, wrapping at its width; the last line that fits is cut with an
// ellipsis when more text follows it.
void drawWrapped(QPainter &painter, const QString &text, const QRectF &rect)
{
    const QFontMetricsF metrics(painter.font());
    QTextLayout layout(text, painter.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    struct Placed
    {
        qsizetype start, length;
        double y;
    };
    // Lines are collected first and drawn afterwards: that a line is the last one is known only
    // once its successor fails to fit.
    std::vector<Placed> lines;
    bool more = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        // A line that ends exactly on the bottom edge stays: at a height of 184 and 23 per line,
        // eight lines fit and the ninth sets `more`.
        if (y + line.height() > rect.height()) {
            more = true;
            break;
        }
        lines.push_back({line.textStart(), line.textLength(), y});
        y += line.height();
    }
    layout.endLayout();
    for (size_t i = 0; i < lines.size(); ++i) {
        const Placed &placed = lines[i];
        QString shown = text.mid(placed.start, placed.length);
        if (i + 1 == lines.size() && more) {
            // The rest of this line's paragraph, cut to the width.
            qsizetype end = text.indexOf(u'\n', placed.start);
            shown = text.mid(placed.start, end < 0 ? -1 : end - placed.start);
            // The ellipsis is added before eliding, so the mark appears even when the rest of the
            // paragraph fits the width.
            shown = metrics.elidedText(shown + u"…"_s, Qt::ElideRight, rect.width());
        }
        while (shown.endsWith(u'\n'))
            shown.chop(1);
        // drawText takes the baseline, so the ascent is added to the line's top.
        painter.drawText(QPointF(rect.left(), rect.top() + placed.y + metrics.ascent()), shown);
    }
}

} // namespace

std::optional<QByteArray> textCard(const QString &title, const QString &body, qint64 number)
{
    constexpr int width = 640;
    constexpr int height = 360;
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    const QColor titleInk = srgb(0.04, 0.05, 0.08);
    const QColor bodyInk = srgb(0.34, 0.38, 0.45);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.fillRect(canvas.rect(), srgb(0.965, 0.969, 0.98));

        // The layout's boxes, measured from the bottom edge, turned to top-down coordinates.
        const QRectF titleRect(40, height - 256 - 64, 560, 64);
        // The title box spans y 40 to 104 and this one 120 to 304, which leaves the label its own
        // strip below.
        const QRectF bodyRect(40, height - 56 - 184, 560, 184);

        painter.setFont(font(QFontDatabase::GeneralFont, 28, QFont::Bold));
        painter.setPen(titleInk);
        const QString heading = title.isEmpty() ? u"Slide "_s + QString::number(number) : title;
        const QFontMetricsF titleMetrics(painter.font());
        // value(0) yields an empty string when the heading has no lines, so nothing is indexed out
        // of range.
        const QString oneLine = titleMetrics.elidedText(SearchText::lines(heading).value(0), Qt::ElideRight, titleRect.width());
        painter.drawText(QPointF(titleRect.left(), titleRect.top() + titleMetrics.ascent()), oneLine);

        QStringList bullets;
        for (const QString &line : SearchText::lines(body).mid(0, 7))
            bullets.append(u"•  "_s + line);
        painter.setFont(font(QFontDatabase::GeneralFont, 17, QFont::Normal));
        painter.setPen(bodyInk);
        drawWrapped(painter, bullets.join(u'\n'), bodyRect);

        painter.setFont(font(QFontDatabase::FixedFont, 12, QFont::Medium));
        QColor label = bodyInk;
        label.setAlphaF(0.7f);
        painter.setPen(label);
        const QFontMetricsF labelMetrics(painter.font());
        painter.drawText(QPointF(40, height - 22 - labelMetrics.descent()), u"Text only"_s);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    // JPEG has no alpha channel; the opaque background fill means dropping it here loses nothing.
    if (!writer.write(canvas.convertToFormat(QImage::Format_RGB32)))
        return std::nullopt;
    return jpeg;
}

} // namespace SlideArt
