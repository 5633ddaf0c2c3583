#pragma once

#include "TextRecognizer.h"
#include "Worker.h"

#include <QMutex>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

// Tesseract 5, on one worker per core but one, each keeping one loaded engine. It reads English and, where
// its model is installed, the language of the user's locale.
class TesseractTextRecognizer final : public TextRecognizer
{
public:
    // How light text on dark or coloured ground is read.
    enum class LightText {
        // Each part of the picture is turned dark-on-light from its own background tone before
        // one pass of Tesseract.
        EvenTone,
        // Tesseract's own second pass over inverted copies of its unsure lines.
        SecondPass,
    };

    TesseractTextRecognizer();
    // Waits for the jobs under way; their answers are dropped.
    ~TesseractTextRecognizer() override;

    Ticket run(Job job) override;
    QString unavailableReason() const override { return m_unavailable; }

    // One engine, for the benchmarks and tests that drive it on their own thread. `languages` are
    // Tesseract's model names ("eng", "deu"); empty means the default ones.
    static std::unique_ptr<Engine> makeEngine(const QStringList &languages = {}, LightText lightText = LightText::EvenTone);
    // English, then the user's own language where its model is installed.
    static QStringList defaultLanguages();
    // Each region whose background is darker than its text inverted, and every region stretched
    // so its background is white: a greyscale picture of dark text on light ground. A spell
    // checker's wavy red underlines are left out.
    static QImage evenTone(const QImage &image);

private:
    std::unique_ptr<Engine> takeEngine();
    void giveBack(std::unique_ptr<Engine> engine);

    QString m_unavailable;
    QObject m_home; // answers are delivered on its thread
    QMutex m_mutex;
    std::vector<std::unique_ptr<Engine>> m_idle;
    // Last, so that its jobs are through before the engines they borrow go.
    Worker m_worker;
};
