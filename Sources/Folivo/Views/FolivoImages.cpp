#include "FolivoImages.h"

#include "SearchLibrary.h"
#include "SearchModel.h"

#include <QQuickTextureFactory>

#include <atomic>
#include <memory>

namespace {

// Hands the picture a worker loaded to its response by a queued signal, so a response the engine
// dropped meanwhile is never touched.
class Loader final : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void loaded(const QImage &image);
};

class Response final : public QQuickImageResponse
{
public:
    Response(Loader &loader, std::shared_ptr<std::atomic<bool>> begun) : m_begun(std::move(begun))
    {
        connect(&loader, &Loader::loaded, this, [this](const QImage &image) {
            m_image = image;
            Q_EMIT finished();
        });
    }
    void setTicket(WorkTicket ticket) { m_ticket = std::move(ticket); }
    QQuickTextureFactory *textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(m_image); }
    void cancel() override
    {
        m_ticket.cancel();
        // A load that had not begun never answers, and the engine lets go of a response only once
        // it has finished.
        if (!m_begun->exchange(true))
            QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
    }

private:
    QImage m_image;
    WorkTicket m_ticket;
    std::shared_ptr<std::atomic<bool>> m_begun; // by the load, or by a cancel that came first
};

} // namespace

FolivoImages::FolivoImages(const SearchLibrary &library, const SearchModel &model)
    : m_library(library), m_model(model)
{
}

FolivoImages::~FolivoImages() = default;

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
    auto loader = std::make_shared<Loader>();
    auto begun = std::make_shared<std::atomic<bool>>(false);
    auto *response = new Response(*loader, begun);
    response->setTicket(m_worker.post([loader, begun, load = std::move(load), size = requestedSize] {
        if (begun->exchange(true))
            return;
        QImage image = load();
        if (!image.isNull() && size.isValid() && !size.isEmpty()
            && (image.width() > size.width() || image.height() > size.height()))
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        Q_EMIT loader->loaded(image);
    }));
    return response;
}

#include "FolivoImages.moc"
