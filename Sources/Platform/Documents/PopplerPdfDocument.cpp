/*
 * Reads PDF files with two libraries. Poppler answers for boxes, rotation, text and pictures from
 * the document loaded in open(), and qpdf reads the file again from its path to cut out a single
 * page. The Poppler queries go through page(), which builds a fresh page object per call and gives
 * null for one that cannot be had; callers then return an empty value instead of failing.
 */
#include "PdfDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

// We use no PointerHolder; the newest level leaves it out of qpdf's headers.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Poppler reports damaged files on stderr by default; the readers treat such pages as absent.
void quietPoppler()
{
    // The error function is global to Poppler, so it is set once per process, even when several
    // threads open documents at the same time.
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr); });
}

// Poppler's ustring holds UTF-16 units, as QString does, so the units are copied without
// conversion and the length counts the same units as a run's range.
QString fromUstring(const poppler::ustring &text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

QRectF toRect(const poppler::rectf &r)
{
    return QRectF(r.x(), r.y(), r.width(), r.height());
}

class PopplerPdfDocument final : public PdfDocument
{
public:
    PopplerPdfDocument(std::unique_ptr<poppler::document> document, QString path)
        : m_document(std::move(document))
        , m_path(std::move(path))
    {
    }

    bool isLocked() const override { return m_document->is_locked(); }
    int pageCount() const override { return m_document->pages(); }
    bool hasPage(int index) const override { return bool(page(index)); }

    QRectF mediaBox(int index) const override
    {
        const auto p = page(index);
        return p ? toRect(p->page_rect(poppler::media_box)) : QRectF();
    }
    QRectF cropBox(int index) const override
    {
        const auto p = page(index);
        return p ? toRect(p->page_rect(poppler::crop_box)) : QRectF();
    }
    int rotation(int index) const override
    {
        const auto p = page(index);
        if (!p)
            return 0;
        // Portrait, which is also the unrotated state, falls out of the switch to 0.
        switch (p->orientation()) {
        case poppler::page::landscape:
            return 90;
        case poppler::page::upside_down:
            return 180;
        case poppler::page::seascape:
            return 270;
        case poppler::page::portrait:
            break;
        }
        return 0;
    }

    PdfPageText text(int index) const override
    {
        PdfPageText out;
        const auto p = page(index);
        if (!p)
            return out;
        // Without this option the boxes carry no font information, and each run's size below would
        // be 0.
        const std::vector<poppler::text_box> boxes = p->text_list(poppler::page::text_list_include_font);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const poppler::text_box &box = boxes[i];
            const QString word = fromUstring(box.text());
            // The run is recorded before its word is appended, so the text's size is still the
            // word's start. "Big" and "idea" on one line give runs (0, 3) and (4, 4) in "Big
            // idea"; the separator belongs to neither.
            out.runs.push_back({out.text.size(), word.size(), box.has_font_info() ? box.get_font_size() : 0, toRect(box.bbox())});
            out.text += word;
            if (i + 1 == boxes.size())
                break;
            // A word whose middle lies outside this word's height starts a new line.
            const poppler::rectf here = box.bbox();
            const poppler::rectf next = boxes[i + 1].bbox();
            const double middle = next.y() + next.height() / 2;
            // With a word at y 100 and 12 high, a next word at y 114 of the same height has its
            // middle at 120, below 112, and starts a line. So does a word that begins further
            // left; the 0.01 absorbs rounding.
            if (middle < here.y() || middle > here.y() + here.height() || next.x() + 0.01 < here.x())
                out.text += QLatin1Char('\n');
            else if (box.has_space_after())
                out.text += QLatin1Char(' ');
        }
        return out;
    }

    QImage render(int index, QSize size) const override
    {
        const auto p = page(index);
        if (!p || size.isEmpty())
            return {};
        const QRectF box = cropBox(index);
        // A quarter turn swaps the sides: a 612 by 792 crop box at 90 degrees is shown 792 wide
        // and 612 high.
        const bool sideways = rotation(index) % 180 != 0;
        const double shownWidth = sideways ? box.height() : box.width();
        const double shownHeight = sideways ? box.width() : box.height();
        if (shownWidth <= 0 || shownHeight <= 0)
            return {};
        poppler::page_renderer renderer;
        renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing
                                  | poppler::page_renderer::text_hinting);
        renderer.set_paper_color(0xffffffff);
        renderer.set_image_format(poppler::image::format_argb32);
        // A point is 1/72 inch, so 1584 pixels across 792 points need 144 dpi. Each axis gets its
        // own resolution, so the page fills `size` exactly, stretched if the proportions differ.
        const double xres = 72.0 * size.width() / shownWidth;
        const double yres = 72.0 * size.height() / shownHeight;
        const poppler::image image = renderer.render_page(p.get(), xres, yres, 0, 0, size.width(), size.height());
        if (!image.is_valid())
            return {};
        // This QImage borrows Poppler's pixels without copying them, so `image` must outlive it.
        // Painting into `out` gives the caller a picture that owns its memory.
        const QImage drawn(reinterpret_cast<const uchar *>(image.const_data()), image.width(), image.height(),
                           image.bytes_per_row(), QImage::Format_ARGB32);
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::white);
        QPainter painter(&out);
        painter.drawImage(0, 0, drawn);
        painter.end();
        return out;
    }

    std::optional<QByteArray> singlePagePdf(int index) const override
    {
        try {
            QPDF source;
            source.setSuppressWarnings(true);
            source.processFile(QFile::encodeName(m_path).constData());
            std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(source).getAllPages();
            if (index < 0 || size_t(index) >= pages.size())
                return std::nullopt;
            // Copied pages may still draw their stream data from `source` when written, so
            // `source` has to live until write() is done.
            QPDF copy;
            copy.emptyPDF();
            // The false appends the page at the end, which in an empty document makes it the sole
            // page.
            QPDFPageDocumentHelper(copy).addPage(pages[size_t(index)], false);
            QPDFWriter writer(copy);
            writer.setOutputMemory();
            writer.write();
            const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
            // QByteArray makes its own copy, as the buffer is released on return.
            return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
        } catch (const std::exception &) {
            // qpdf reports failures by throwing, for instance when the file has gone or needs a
            // password; all of them become an empty result here.
            return std::nullopt;
        }
    }

private:
    // create_page() hands over ownership, hence the unique_ptr. The range is checked first, and a
    // page in range may still come back null, so callers test the result.
    std::unique_ptr<poppler::page> page(int index) const
    {
        if (index < 0 || index >= m_document->pages())
            return nullptr;
        return std::unique_ptr<poppler::page>(m_document->create_page(index));
    }

    std::unique_ptr<poppler::document> m_document;
    // Kept for singlePagePdf(), which opens the file anew and so sees its content at that moment.
    QString m_path;
};

} // namespace

std::unique_ptr<PdfDocument> PdfDocument::open(const QString &path)
{
    // Comes before loading, since loading itself can already report errors.
    quietPoppler();
    // Only plain files: opening a pipe named like a deck would never return.
    if (!QFileInfo(path).isFile())
        return nullptr;
    // Gives null when the file cannot be read as a PDF. One that needs a password still yields a
    // document, for which isLocked() is true.
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    if (!document)
        return nullptr;
    return std::make_unique<PopplerPdfDocument>(std::move(document), path);
}
