#pragma once

#include "TextRecognizer.h"

#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <memory>
#include <vector>

// Tesseract 5 with its English model, on at most two workers, each keeping one loaded engine.
class TesseractTextRecognizer final : public TextRecognizer
{
public:
    TesseractTextRecognizer();
    // Waits for the jobs under way; their answers are dropped.
    ~TesseractTextRecognizer() override;

    Ticket run(Job job) override;
    QString unavailableReason() const override { return m_unavailable; }

    // One engine, for the benchmarks and tests that drive it on their own thread.
    static std::unique_ptr<Engine> makeEngine();

private:
    std::unique_ptr<Engine> takeEngine();
    void giveBack(std::unique_ptr<Engine> engine);

    QString m_unavailable;
    QObject m_home; // answers are delivered on its thread
    QThreadPool m_pool;
    QMutex m_mutex;
    std::vector<std::unique_ptr<Engine>> m_idle;
};
