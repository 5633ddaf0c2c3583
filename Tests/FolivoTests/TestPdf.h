#pragma once

#include <QByteArray>
#include <QFile>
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


// A PDF written by hand, for page boxes Qt's writer does not make: every page has `mediaBox` and
// `cropBox` (x1 y1 x2 y2 in points, y upwards) and shows `text` in 30 pt Helvetica with its
// baseline starting at `baseline` (user space).
inline void writeCroppedPdf(const QString &path, int pages, const QString &text, QRectF mediaBox, QRectF cropBox, QPointF baseline)
{
    const auto box = [](QRectF r) { return QByteArray("[%1 %2 %3 %4]").replace("%1", QByteArray::number(r.left())).replace("%2", QByteArray::number(r.top())).replace("%3", QByteArray::number(r.right())).replace("%4", QByteArray::number(r.bottom())); };
    const QByteArray content = "BT /F1 30 Tf " + QByteArray::number(baseline.x()) + ' ' + QByteArray::number(baseline.y()) + " Td ("
                               + text.toLatin1() + ") Tj ET";
    // Objects: 1 catalog, 2 pages, 3 font, 4 content, then one per page.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", {}, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                              "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    QByteArray kids;
    for (int p = 0; p < pages; ++p) {
        kids += QByteArray::number(5 + p) + " 0 R ";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox " + box(mediaBox) + " /CropBox " + box(cropBox)
                       + " /Resources << /Font << /F1 3 0 R >> >> /Contents 4 0 R >>";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(pdf);
}
