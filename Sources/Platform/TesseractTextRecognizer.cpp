#include "TesseractTextRecognizer.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace {
constexpr int workers = 2;

// The folders Tesseract reads its models from, the environment's choice first.
bool englishModelPresent()
{
    QStringList folders;
    if (const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX"); !prefix.isEmpty())
        folders << prefix << prefix + QStringLiteral("/tessdata");
    folders << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata")
            << QStringLiteral("/usr/share/tessdata");
    for (const QString &folder : std::as_const(folders)) {
        if (QFileInfo::exists(folder + QStringLiteral("/eng.traineddata")))
            return true;
    }
    return false;
}

class TesseractEngine final : public TextRecognizer::Engine
{
public:
    Result recognize(const QImage &image) override
    {
        // Tesseract would spread each line over four OpenMP threads that spin while they wait;
        // next to other busy programs that makes a read take minutes instead of a second. Each
        // worker reads on its own thread alone, and the workers run side by side.
        thread_local const bool serial = [] {
            omp_set_max_active_levels(0);
            return true;
        }();
        Q_UNUSED(serial);
        if (!m_ready && !load())
            return {{}, QStringLiteral("Tesseract could not load its English model.")};
        if (image.isNull() || image.width() < 3 || image.height() < 3)
            return {};
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        m_api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        m_api.SetSourceResolution(96); // screen pixels; without it Tesseract guesses and says so
        if (m_api.Recognize(nullptr) != 0) {
            m_api.Clear();
            return {{}, QStringLiteral("Tesseract could not read the picture.")};
        }
        Result result;
        std::unique_ptr<tesseract::ResultIterator> it(m_api.GetIterator());
        if (it) {
            do {
                std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!text)
                    continue;
                // Tesseract ends each line with a line break of its own.
                QString line = QString::fromUtf8(text.get());
                while (line.endsWith(u'\n') || line.endsWith(u'\r'))
                    line.chop(1);
                if (line.trimmed().isEmpty())
                    continue;
                int left = 0, top = 0, right = 0, bottom = 0;
                it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
                result.lines.push_back({line, double(it->Confidence(tesseract::RIL_TEXTLINE)) / 100.0,
                                        QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))});
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        m_api.Clear();
        return result;
    }

    ~TesseractEngine() override { m_api.End(); }

private:
    bool load()
    {
        if (m_api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
            return false;
        m_api.SetPageSegMode(tesseract::PSM_AUTO);
        m_api.SetVariable("debug_file", "/dev/null");
        // Trying every unsure line again inverted doubles the work on a busy screenshot, and
        // light-on-dark text is read well enough on the first pass.
        m_api.SetVariable("tessedit_do_invert", "0");
        m_ready = true;
        return true;
    }

    tesseract::TessBaseAPI m_api;
    bool m_ready = false;
};
}

TesseractTextRecognizer::TesseractTextRecognizer()
{
    m_pool.setMaxThreadCount(workers);
    m_pool.setExpiryTimeout(-1);
    if (!englishModelPresent())
        m_unavailable = QStringLiteral("Tesseract's English model is not installed (tesseract-ocr-eng).");
}

TesseractTextRecognizer::~TesseractTextRecognizer()
{
    m_pool.clear();
    m_pool.waitForDone();
}

std::unique_ptr<TextRecognizer::Engine> TesseractTextRecognizer::makeEngine()
{
    return std::make_unique<TesseractEngine>();
}

std::unique_ptr<TextRecognizer::Engine> TesseractTextRecognizer::takeEngine()
{
    QMutexLocker lock(&m_mutex);
    if (m_idle.empty())
        return makeEngine();
    auto engine = std::move(m_idle.back());
    m_idle.pop_back();
    return engine;
}

void TesseractTextRecognizer::giveBack(std::unique_ptr<Engine> engine)
{
    QMutexLocker lock(&m_mutex);
    m_idle.push_back(std::move(engine));
}

TextRecognizer::Ticket TesseractTextRecognizer::run(Job job)
{
    auto ticket = std::make_shared<int>(0);
    std::weak_ptr<int> wanted = ticket;
    m_pool.start([this, job = std::move(job), wanted] {
        if (wanted.expired())
            return;
        auto engine = takeEngine();
        std::function<void()> answer = job(*engine);
        giveBack(std::move(engine));
        // The ticket is only dropped on the GUI thread, so it is checked there.
        QMetaObject::invokeMethod(
            &m_home,
            [answer = std::move(answer), wanted] {
                if (!wanted.expired() && answer)
                    answer();
            },
            Qt::QueuedConnection);
    });
    return ticket;
}
