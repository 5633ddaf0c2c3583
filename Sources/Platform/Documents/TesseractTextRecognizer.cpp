#include "TesseractTextRecognizer.h"

#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QThread>

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>

namespace {
// One worker per core but one, which stays free for the GUI thread; at least one.
int workerCount()
{
    return std::max(1, QThread::idealThreadCount() - 1);
}

// The folders Tesseract reads its models from, the environment's choice first.
QStringList modelFolders()
{
    QStringList folders;
    if (const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX"); !prefix.isEmpty())
        folders << prefix << prefix + QStringLiteral("/tessdata");
    folders << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata")
            << QStringLiteral("/usr/share/tessdata");
    return folders;
}

bool modelPresent(const QString &language)
{
    const QStringList folders = modelFolders();
    return std::any_of(folders.cbegin(), folders.cend(), [&](const QString &folder) {
        return QFileInfo::exists(folder + u'/' + language + QStringLiteral(".traineddata"));
    });
}

// Tesseract's model name for the languages people read on screen here.
QString modelFor(QLocale::Language language)
{
    switch (language) {
    case QLocale::German: return QStringLiteral("deu");
    case QLocale::French: return QStringLiteral("fra");
    case QLocale::Spanish: return QStringLiteral("spa");
    case QLocale::Italian: return QStringLiteral("ita");
    case QLocale::Portuguese: return QStringLiteral("por");
    case QLocale::Dutch: return QStringLiteral("nld");
    default: return {};
    }
}

QRect boxAt(const tesseract::ResultIterator &it, tesseract::PageIteratorLevel level)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    it.BoundingBox(level, &left, &top, &right, &bottom);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QString textAt(const tesseract::ResultIterator &it, tesseract::PageIteratorLevel level)
{
    const std::unique_ptr<char[]> text(it.GetUTF8Text(level));
    QString out = text ? QString::fromUtf8(text.get()) : QString();
    // Tesseract ends each line with a line break of its own.
    while (out.endsWith(u'\n') || out.endsWith(u'\r'))
        out.chop(1);
    return out;
}

class TesseractEngine final : public TextRecognizer::Engine
{
public:
    TesseractEngine(QStringList languages, TesseractTextRecognizer::LightText lightText)
        : m_languages(std::move(languages)), m_lightText(lightText)
    {
    }

    Result recognize(const QImage &image) override { return read(image, 0); }
    Result skim(const QImage &image, int lines) override { return read(image, std::max(lines, 1)); }

    ~TesseractEngine() override { m_api.End(); }

private:
    // Every line when `lines` is 0, else as skim says.
    Result read(const QImage &image, int lines)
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
        QImage grey = m_lightText == TesseractTextRecognizer::LightText::EvenTone
                          ? TesseractTextRecognizer::evenTone(image)
                          : image.convertToFormat(QImage::Format_Grayscale8);
        m_api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        m_api.SetSourceResolution(96); // screen pixels; without it Tesseract guesses and says so
        // The layout alone takes a twentieth of the time of reading: the lines left unread are
        // painted over with the background before the one reading pass.
        if (lines > 0 && blankUnread(grey, lines)) {
            m_api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
            m_api.SetSourceResolution(96);
        }
        if (m_api.Recognize(nullptr) != 0) {
            m_api.Clear();
            return {{}, QStringLiteral("Tesseract could not read the picture.")};
        }
        Result result = collect();
        m_api.Clear();
        return result;
    }

    // Paints over the lines skim leaves unread; false when every line is to be read. Lines side
    // by side count as one row: a menu bar or a table row may be found as a line for each word or
    // cell, and the lines from the top are counted in rows of text, as a reader sees them.
    bool blankUnread(QImage &grey, int lines)
    {
        constexpr int lastLines = 3;
        std::vector<QRect> boxes;
        {
            std::unique_ptr<tesseract::PageIterator> it(m_api.AnalyseLayout());
            if (!it)
                return false;
            do {
                int left = 0, top = 0, right = 0, bottom = 0;
                if (it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    boxes.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        std::sort(boxes.begin(), boxes.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
        // The top of each row: a line starts a new row unless it overlaps the band of the row's
        // first line by half the height of the taller of the two, so a tall picture read as a
        // line swallows no row.
        std::vector<int> rowTops;
        int rowTop = 0, rowBottom = -1;
        for (const QRect &box : boxes) {
            const int overlap = std::min(rowBottom, box.bottom()) - std::max(rowTop, box.top()) + 1;
            if (rowTops.empty() || overlap * 2 < std::max(rowBottom - rowTop + 1, box.height())) {
                rowTops.push_back(box.top());
                rowTop = box.top();
                rowBottom = box.bottom();
            }
        }
        if (int(rowTops.size()) <= lines + lastLines)
            return false;
        std::vector<int> heights;
        for (const QRect &box : boxes)
            heights.push_back(box.height());
        std::nth_element(heights.begin(), heights.begin() + qsizetype(heights.size() / 2), heights.end());
        const int usual = heights[heights.size() / 2];
        const int firstUnread = rowTops[size_t(lines)];
        const int lastUnread = rowTops[rowTops.size() - lastLines] - 1;
        bool blanked = false;
        for (const QRect &box : boxes) {
            if (box.height() * 4 >= usual * 5 || box.top() < firstUnread || box.top() > lastUnread)
                continue;
            // The tone maps every background to white.
            for (int y = std::max(box.top(), 0); y <= std::min(box.bottom(), grey.height() - 1); ++y)
                std::fill_n(grey.scanLine(y) + std::max(box.left(), 0), std::max(0, std::min(box.right(), grey.width() - 1) - std::max(box.left(), 0) + 1), uchar(255));
            blanked = true;
        }
        return blanked;
    }

    bool load()
    {
        QStringList languages = m_languages.isEmpty() ? TesseractTextRecognizer::defaultLanguages() : m_languages;
        if (m_api.Init(nullptr, languages.join(u'+').toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0)
            return false;
        m_api.SetPageSegMode(tesseract::PSM_AUTO);
        m_api.SetVariable("debug_file", "/dev/null");
        m_api.SetVariable("tessedit_do_invert", m_lightText == TesseractTextRecognizer::LightText::SecondPass ? "1" : "0");
        m_ready = true;
        return true;
    }

    // Lines with their words.
    Result collect()
    {
        Result result;
        std::unique_ptr<tesseract::ResultIterator> it(m_api.GetIterator());
        if (!it)
            return result;
        RecognizedLine *line = nullptr;
        do {
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                const QString text = textAt(*it, tesseract::RIL_TEXTLINE);
                line = nullptr;
                if (!text.trimmed().isEmpty()) {
                    result.lines.push_back({text, double(it->Confidence(tesseract::RIL_TEXTLINE)) / 100.0,
                                            boxAt(*it, tesseract::RIL_TEXTLINE), {}});
                    line = &result.lines.back();
                }
            }
            if (line) {
                line->words.push_back({textAt(*it, tesseract::RIL_WORD), double(it->Confidence(tesseract::RIL_WORD)) / 100.0,
                                       boxAt(*it, tesseract::RIL_WORD)});
            }
        } while (it->Next(tesseract::RIL_WORD));
        return result;
    }

    const QStringList m_languages;
    const TesseractTextRecognizer::LightText m_lightText;
    tesseract::TessBaseAPI m_api;
    bool m_ready = false;
};

constexpr int tile = 16;        // pixels
constexpr int inkContrast = 48; // how far a pixel stands from the background to count as ink

using Histogram = std::array<int, 64>; // grey levels in steps of four

struct TileTone
{
    int background = 255;
    bool lightInk = false; // the text is lighter than its background
    int gain = 256;        // 256ths: how much a pixel's distance from the background is stretched
};

// The tone of a tile, judged over it and its eight neighbours (48 pixels square), so a tile
// covered by one stroke of a large letter still sees the background around it.
TileTone toneOf(const Histogram &bins)
{
    // The background is the commonest tone, taken with its neighbours so a gradient's tone wins.
    int best = 0, bestCount = -1;
    for (int i = 0; i < 64; ++i) {
        const int count = bins[i] + (i > 0 ? bins[i - 1] : 0) + (i < 63 ? bins[i + 1] : 0);
        if (count > bestCount) {
            best = i;
            bestCount = count;
        }
    }
    TileTone tone;
    tone.background = best * 4 + 2;
    int light = 0, dark = 0, lightest = tone.background, darkest = tone.background;
    for (int i = 0; i < 64; ++i) {
        if (!bins[i])
            continue;
        const int value = i * 4 + 2;
        if (value > tone.background + inkContrast)
            light += bins[i];
        else if (value < tone.background - inkContrast)
            dark += bins[i];
        lightest = std::max(lightest, value);
        darkest = std::min(darkest, value);
    }
    tone.lightInk = light != dark ? light > dark : tone.background < 128;
    const int contrast = tone.lightInk ? lightest - tone.background : tone.background - darkest;
    // Faint text is darkened up to three times; strong text keeps its shades.
    tone.gain = std::clamp(255 * 256 / std::max(contrast, 1), 256, 3 * 256);
    return tone;
}

// The pixels of wavy red strokes: each run of strongly red pixels, joined at edges and
// corners, 3 to `thinStroke` pixels high, at least three times as wide as high and filling no
// more than two thirds of its box. A spell checker's wavy underline is one (red, a few pixels
// high, as wide as its word), in every toolkit's and browser's spell checker: it touches the
// descenders and turns a heading into an unreadable band. Red letters are as high as they are wide or higher, and straight rules and frames
// fill their box: they stay.
std::vector<qsizetype> wavyRedStrokes(const QImage &image)
{
    constexpr int strongColour = 96; // how far red stands above green and blue
    constexpr int thinStroke = 16;   // pixels: a heading's underline at twice the scale is 11
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width(), height = rgb.height();
    std::vector<uchar> state(size_t(width) * size_t(height), 0); // 1 coloured, 2 visited
    bool any = false;
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *out = &state[size_t(y) * size_t(width)];
        for (int x = 0; x < width; ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            if (r - std::max(g, b) >= strongColour) {
                out[x] = 1;
                any = true;
            }
        }
    }
    std::vector<qsizetype> strokes;
    if (!any)
        return strokes;
    std::vector<qsizetype> component;
    for (qsizetype start = 0; start < qsizetype(state.size()); ++start) {
        if (state[size_t(start)] != 1)
            continue;
        component.assign(1, start);
        state[size_t(start)] = 2;
        int top = height, bottom = -1, left = width, right = -1;
        for (size_t i = 0; i < component.size(); ++i) {
            const int x = int(component[i] % width), y = int(component[i] / width);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny) {
                for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
                    const qsizetype at = qsizetype(ny) * width + nx;
                    if (state[size_t(at)] == 1) {
                        state[size_t(at)] = 2;
                        component.push_back(at);
                    }
                }
            }
        }
        const int strokeHeight = bottom - top + 1, strokeWidth = right - left + 1;
        if (strokeHeight >= 3 && strokeHeight <= thinStroke && strokeWidth >= 3 * strokeHeight
            && qsizetype(component.size()) * 3 <= qsizetype(strokeWidth) * strokeHeight * 2)
            strokes.insert(strokes.end(), component.cbegin(), component.cend());
    }
    return strokes;
}
}

QImage TesseractTextRecognizer::evenTone(const QImage &image)
{
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int columns = (grey.width() + tile - 1) / tile;
    const int rows = (grey.height() + tile - 1) / tile;
    std::vector<Histogram> tiles(size_t(columns) * size_t(rows), Histogram{});
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        Histogram *row = &tiles[size_t(y / tile) * size_t(columns)];
        for (int x = 0; x < grey.width(); ++x)
            ++row[x / tile][line[x] >> 2];
    }
    std::vector<TileTone> tones(tiles.size());
    for (int ty = 0; ty < rows; ++ty) {
        for (int tx = 0; tx < columns; ++tx) {
            Histogram around{};
            for (int ny = std::max(ty - 1, 0); ny <= std::min(ty + 1, rows - 1); ++ny) {
                for (int nx = std::max(tx - 1, 0); nx <= std::min(tx + 1, columns - 1); ++nx) {
                    const Histogram &h = tiles[size_t(ny) * size_t(columns) + size_t(nx)];
                    for (int i = 0; i < 64; ++i)
                        around[i] += h[i];
                }
            }
            tones[size_t(ty) * size_t(columns) + size_t(tx)] = toneOf(around);
        }
    }
    for (int y = 0; y < grey.height(); ++y) {
        uchar *line = grey.scanLine(y);
        const TileTone *row = &tones[size_t(y / tile) * size_t(columns)];
        for (int x = 0; x < grey.width(); ++x) {
            const TileTone &tone = row[x / tile];
            const int distance = tone.lightInk ? line[x] - tone.background : tone.background - line[x];
            line[x] = uchar(255 - std::clamp(distance * tone.gain / 256, 0, 255));
        }
    }
    // A spell checker's underline is no text; left in, it joins the letters above it.
    for (const qsizetype at : wavyRedStrokes(image))
        grey.scanLine(int(at / grey.width()))[at % grey.width()] = 255;
    return grey;
}

QStringList TesseractTextRecognizer::defaultLanguages()
{
    QStringList languages{QStringLiteral("eng")};
    const QString own = modelFor(QLocale::system().language());
    if (!own.isEmpty() && modelPresent(own))
        languages << own;
    return languages;
}

TesseractTextRecognizer::TesseractTextRecognizer() : m_worker(QStringLiteral("Text recognizer"), workerCount())
{
    if (!modelPresent(QStringLiteral("eng")))
        m_unavailable = QStringLiteral("Tesseract's English model is not installed (tesseract-ocr-eng).");
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

std::unique_ptr<TextRecognizer::Engine> TesseractTextRecognizer::makeEngine(const QStringList &languages, LightText lightText)
{
    return std::make_unique<TesseractEngine>(languages, lightText);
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
    const WorkTicket ticket = m_worker.run(&m_home, [this, job = std::move(job)] {
        auto engine = takeEngine();
        std::function<void()> answer = job(*engine);
        giveBack(std::move(engine));
        return answer;
    });
    // Dropped on the GUI thread, where the answer is delivered, so a dropped ticket always wins.
    return Ticket(new WorkTicket(ticket), [](WorkTicket *held) {
        held->cancel();
        delete held;
    });
}
