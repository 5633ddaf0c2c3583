#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// One page's text as the reader finds it, with the font size of each run of it. Both come from
// one listing of the page's words, so the runs' ranges always point into `text`.
struct PdfPageText
{
    struct Run
    {
        qsizetype start = 0;  // UTF-16 units of `text`
        qsizetype length = 0;
        double pointSize = 0;
        QRectF box; // the word's bounds in points, from the crop box's top left, y downwards

        friend bool operator==(const Run &, const Run &) = default;
    };
    QString text;
    std::vector<Run> runs;
};

// A PDF file open for reading: page boxes and text, page pictures and one-page copies. One
// thread at a time; the callers see to that.
class PdfDocument
{
public:
    virtual ~PdfDocument() = default;

    virtual bool isLocked() const = 0;
    virtual int pageCount() const = 0;
    // Whether the page at an index can be had.
    virtual bool hasPage(int index) const = 0;
    // In points; empty for a page that cannot be had.
    virtual QRectF mediaBox(int index) const = 0;
    virtual QRectF cropBox(int index) const = 0;
    // The page's own rotation in degrees: 0, 90, 180 or 270.
    virtual int rotation(int index) const = 0;
    virtual PdfPageText text(int index) const = 0;
    // The crop box drawn on white, the page's rotation applied, exactly `size` pixels for the
    // whole (rotated) crop box; a null image when it cannot be drawn.
    virtual QImage render(int index, QSize size) const = 0;
    // A new PDF of that page alone; the document is not changed.
    virtual std::optional<QByteArray> singlePagePdf(int index) const = 0;

    // Opens a file (read, never mapped); nothing when it is no PDF.
    static std::unique_ptr<PdfDocument> open(const QString &path);
};
