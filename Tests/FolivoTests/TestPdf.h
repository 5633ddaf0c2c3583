#pragma once

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <vector>

// A PDF written with Qt's PDF writer: each page is a list of lines (point size, text) at 72 dpi,
// so a pixel is a point.
struct PdfLine
{
    int pointSize;
    QString text;
};
inline void writePdf(const QString &path, const std::vector<std::vector<PdfLine>> &pages, QSizeF pageSize = {960, 540})
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(pageSize, QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        double y = 20;
        for (const PdfLine &line : pages[p]) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(line.pointSize);
            painter.setFont(font);
            y += line.pointSize * 1.4;
            painter.drawText(QPointF(40, y), line.text);
        }
    }
}

