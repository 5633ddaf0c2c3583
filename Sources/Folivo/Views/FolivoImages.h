#pragma once

#include "Worker.h"

#include <QQuickAsyncImageProvider>

class SearchLibrary;
class SearchModel;

// Slide pictures for the search window, decoded off the GUI thread at the size asked for:
// "thumb/<deck id>/<number>" is the stored small picture, "preview/<deck id>/<number>" the large
// one the model has drawn (else the small one).
class FolivoImages : public QQuickAsyncImageProvider
{
public:
    FolivoImages(const SearchLibrary &library, const SearchModel &model);
    ~FolivoImages() override;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    const SearchLibrary &m_library;
    const SearchModel &m_model;
    // Pictures asked for are all answered, even while the window closes: the engine waits for each.
    Worker m_worker{QStringLiteral("Folivo pictures"), 2, Worker::Mode::Thread, Worker::Ending::FinishAll};
};
