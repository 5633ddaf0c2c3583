#pragma once

#include "Models.h"
#include "SearchLibrary.h"
#include "SlideLibrary.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class PdfDocument;

// What the search window and the panel do with a slide: its stored picture, its page, the
// clipboard, opening, adding to the deck open in the bridge's app, revealing, dragging out, and
// where words stand on its page. Keeps the pictures and the PDF documents it opened, which the
// store drops when it replaces them.
class SlideActions
{
public:
    explicit SlideActions(SlideLibrary &library);
    ~SlideActions();

    // The stored picture of the slide; any thread.
    QImage thumbnail(const SlideRef &ref) const;
    std::optional<SlideLibrary::Page> page(const SlideRef &ref);
    void copy(const SlideRef &ref, std::function<void(bool)> done);
    void open(const SlideRef &ref, std::function<void()> done);
    void insert(const SlideRef &ref, std::function<void(bool)> done);
    void reveal(const SlideRef &ref);
    void dragFile(const SlideRef &ref, std::function<void(std::optional<SlideDragFile>)> done);
    std::optional<SlideRecord> slide(const SlideRef &ref) const;
    QList<QRectF> highlights(const SlideRef &ref, const QStringList &words);

    // The pictures kept are dropped (their files were replaced).
    void forgetPictures();
    // The deck's open document is dropped.
    void forgetDocument(const QString &id);
    // Every picture and document kept is dropped.
    void forgetAll();

private:
    // The words of a page as highlights() matches them: the page's words folded as the index
    // folds text, each run's place in the folded text, the line it stands on and its box in unit
    // coordinates of the page. The views ask for marks on every change of the window's state, so
    // the page read last is kept while its document is the one the cache holds.
    struct PageWords
    {
        struct Placed
        {
            qsizetype start;
            qsizetype end;
            int line;
            QRectF box;
        };
        std::weak_ptr<PdfDocument> document;
        int index = 0;
        QString folded;
        std::vector<Placed> placed;
    };
    // Nothing for a page without an area.
    const PageWords *pageWords(const SlideLibrary::Page &page);
    // The stored picture of a slide; empty for a reference that names no id's own folder.
    QString thumbnailFile(const SlideRef &ref) const;

    SlideLibrary &m_library;

    QHash<QString, std::shared_ptr<PdfDocument>> m_pdfCache;
    QStringList m_pdfCacheOrder;
    std::unique_ptr<PageWords> m_pageWords;
    mutable std::mutex m_thumbnailsMutex;
    mutable QCache<QString, QImage> m_thumbnails;
    quint64 m_copies = 0; // copies asked: only the last one asked reaches the clipboard
};
