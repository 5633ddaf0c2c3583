#include "FolivoImages.h"

#include "SearchLibrary.h"
#include "SearchModel.h"

#include <QQuickTextureFactory>
#include <QRunnable>

namespace {

// Loads on a worker and hands the picture to its response by a queued signal, so a response the
// engine dropped meanwhile is never touched.
class Loader final : public QObject, public QRunnable
{
    Q_OBJECT

public:
    Loader(std::function<QImage()> load, QSize size) : m_load(std::move(load)), m_size(size) {}
    void run() override
    {
        QImage image = m_load();
        if (!image.isNull() && m_size.isValid() && !m_size.isEmpty()
            && (image.width() > m_size.width() || image.height() > m_size.height()))
            image = image.scaled(m_size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        Q_EMIT loaded(image);
    }

Q_SIGNALS:
    void loaded(const QImage &image);

private:
    std::function<QImage()> m_load;
    QSize m_size;
};

class Response final : public QQuickImageResponse
{
public:
    explicit Response(Loader &loader)
    {
        connect(&loader, &Loader::loaded, this, [this](const QImage &image) {
            m_image = image;
            Q_EMIT finished();
        });
    }
    QQuickTextureFactory *textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(m_image); }

private:
    QImage m_image;
};

} // namespace

FolivoImages::FolivoImages(const SearchLibrary &library, const SearchModel &model)
    : m_library(library), m_model(model)
{
    m_pool.setMaxThreadCount(2);
}

FolivoImages::~FolivoImages()
{
    m_pool.waitForDone();
}

QQuickImageResponse *FolivoImages::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    // "<kind>/<deck id>/<number>", with an optional "?…" the views add to load again.
    const QStringList parts = id.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/'));
    std::function<QImage()> load = [] { return QImage(); };
    if (parts.size() == 3) {
        const SlideRef ref{parts[1], parts[2].toLongLong()};
        const SearchLibrary *library = &m_library;
        if (parts[0] == QLatin1String("thumb")) {
            load = [library, ref] { return library->thumbnail(ref); };
        } else if (parts[0] == QLatin1String("preview")) {
            const SearchModel *model = &m_model;
            // The stored picture is read only when no drawn one is kept.
            load = [library, model, ref] {
                if (std::optional<QImage> drawn = model->cachedPreview(ref))
                    return *std::move(drawn);
                return library->thumbnail(ref);
            };
        }
    }
    auto *loader = new Loader(std::move(load), requestedSize);
    auto *response = new Response(*loader);
    m_pool.start(loader);
    return response;
}

#include "FolivoImages.moc"
