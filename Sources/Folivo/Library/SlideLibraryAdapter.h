/*
 * Lets code written against the SearchLibrary interface work with a SlideLibrary without including
 * its header, which is why the library is only declared here and held by reference.
 */
#pragma once

#include "SearchLibrary.h"

class SlideLibrary;

// The slide library as the search window and the tool's read-outs use it.
class SlideLibraryAdapter final : public SearchLibrary
{
    Q_OBJECT

public:
    explicit SlideLibraryAdapter(SlideLibrary &library, QObject *parent = nullptr);

    bool started() const override;
    LibraryActivity activity() const override;
    LibraryBlocker blocker() const override;
    std::shared_ptr<const SearchIndex> index() const override;
    qsizetype deckCount() const override;
    // Null when no deck has this id. The record belongs to the library, so copy what must last.
    const DeckRecord *deck(const QString &id) const override;
    int folderCount() const override;
    std::optional<LibraryNotice> notice() const override;
    void clearNotice() override;
    void scheduleRefresh(double seconds) override;
    void refreshIfStale(double seconds) override;
    QString keynoteName() const override;
    bool keynoteRunning() const override;
    bool ownsKeynote() const override;
    void withKeynote(std::function<void(std::function<void()> release)> work) override;
    std::function<std::optional<QString>()> frontDeckQuestion() const override;
    std::optional<SlideRecord> slide(const SlideRef &ref) const override;
    QImage thumbnail(const SlideRef &ref) const override;
    // Ask on the GUI thread, since this reads the library's records; the returned function can
    // then run on a worker. It is empty for an unknown deck, one not indexed in full or a slide
    // number below 1, so test it before calling.
    std::function<QImage()> pageRender(const SlideRef &ref, double width) const override;
    QList<QRectF> highlights(const SlideRef &ref, const QStringList &words) const override;
    void dragFile(const SlideRef &ref, std::function<void(std::optional<SlideDragFile>)> done) override;
    void copy(const SlideRef &ref, std::function<void()> done) override;
    void open(const SlideRef &ref) override;
    void insert(const SlideRef &ref, std::function<void()> done) override;
    void reveal(const SlideRef &ref) override;

private:
    // Not owned: the library has to outlive the adapter, as calls go through this reference
    // unchecked.
    SlideLibrary &m_library;
};
