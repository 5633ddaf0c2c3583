#pragma once

#include <QQuickAsyncImageProvider>
#include <QThreadPool>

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
    QThreadPool m_pool;
};
