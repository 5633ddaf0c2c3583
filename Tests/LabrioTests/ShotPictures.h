#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>

// Screenshots drawn at test time with a real font (DejaVu Sans), so the recogniser reads what a
// user's screen would show.
namespace ShotPictures {

inline QFont font(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// A 1920×1080 browser window: a title bar with the app's name and a clock, an address bar with a
// URL, the page's heading, and paragraphs of body text.
inline QImage windowShot()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xf4, 0xf6));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(QRect(0, 0, 1920, 36), QColor(0x2b, 0x2b, 0x30));
    p.setPen(Qt::white);
    p.setFont(font(15));
    p.drawText(QRect(16, 0, 600, 36), Qt::AlignVCenter, QStringLiteral("Activities      Web Browser"));
    p.drawText(QRect(1700, 0, 200, 36), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("10:45"));
    p.fillRect(QRect(0, 36, 1920, 48), QColor(0xe2, 0xe2, 0xe6));
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(QRect(120, 36, 1200, 48), Qt::AlignVCenter, QStringLiteral("https://example.com/finance/quarterly-budget"));
    p.fillRect(QRect(240, 110, 1440, 950), Qt::white);
    p.setPen(QColor(0x11, 0x11, 0x11));
    p.setFont(font(44, true));
    p.drawText(QPoint(300, 210), QStringLiteral("Quarterly Budget Review"));
    p.setFont(font(17));
    p.setPen(QColor(0x33, 0x33, 0x33));
    const QStringList body{
        QStringLiteral("Spending in the third quarter stayed within the plan agreed in spring."),
        QStringLiteral("Travel costs fell by a fifth, while software licences rose slightly."),
        QStringLiteral("The team proposes moving part of the hardware budget to training."),
        QStringLiteral("Each department lead reviews the figures before the next meeting."),
        QStringLiteral("Open questions are listed at the end of this document for discussion."),
        QStringLiteral("Contractor invoices arrived late and are counted in the next period."),
        QStringLiteral("Energy prices for the office were lower than the estimate from June."),
        QStringLiteral("A summary of every account follows on the pages after this one."),
    };
    int y = 290;
    for (int round = 0; round < 3; ++round) {
        for (const QString &line : body) {
            p.drawText(QPoint(300, y), line);
            y += 30;
        }
        y += 20;
    }
    return image;
}

// The same window in a dark theme: light text on dark grey, and the heading in white on a blue
// banner.
inline QImage darkWindowShot()
{
    QImage image = windowShot();
    image.invertPixels();
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(QRect(240, 110, 1440, 150), QColor(0x1f, 0x4e, 0x9c));
    p.setPen(Qt::white);
    p.setFont(font(44, true));
    p.drawText(QPoint(300, 210), QStringLiteral("Quarterly Budget Review"));
    return image;
}

// Text lines at known places on a white picture; `boxes` gets each line's ink box.
inline QImage linesAt(const QSize &size, const QList<std::pair<QString, QPoint>> &lines, int pixelSize,
                      QList<QRect> *boxes)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QFont f = font(pixelSize);
    p.setFont(f);
    p.setPen(Qt::black);
    const QFontMetrics metrics(f);
    for (const auto &[text, baseline] : lines) {
        p.drawText(baseline, text);
        if (boxes)
            *boxes << metrics.tightBoundingRect(text).translated(baseline);
    }
    return image;
}

}
