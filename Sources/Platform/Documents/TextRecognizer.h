#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One word of a recognised line.
struct RecognizedWord
{
    QString text;
    double confidence = 0; // 0 to 1
    QRect box;             // in the picture's pixels, origin at the top left

    friend bool operator==(const RecognizedWord &, const RecognizedWord &) = default;
};

// One line of text found in a picture.
struct RecognizedLine
{
    QString text;
    double confidence = 0; // 0 to 1
    QRect box;             // in the picture's pixels, origin at the top left
    // Its words in reading order; a recogniser that gives none leaves the list empty.
    std::vector<RecognizedWord> words;

    friend bool operator==(const RecognizedLine &, const RecognizedLine &) = default;
};

// Text recognition in pictures. It is slow and heavy, so it runs only on the recognizer's own
// workers, never on the GUI thread; each worker keeps its engine loaded between pictures.
class TextRecognizer
{
public:
    // A worker's engine: reads the lines of a picture, or says why it could not.
    class Engine
    {
    public:
        virtual ~Engine() = default;
        struct Result
        {
            std::vector<RecognizedLine> lines;
            QString error; // empty on success
        };
        virtual Result recognize(const QImage &image) = 0;
        // Like recognize, but on a page of more than `lines` rows of text only the lines that
        // can name the picture are read: every line of text taller than most, the first `lines`
        // rows from the top (lines side by side are one row) and the last few. Engines that
        // cannot choose read every line.
        virtual Result skim(const QImage &image, int lines)
        {
            Q_UNUSED(lines);
            return recognize(image);
        }
    };

    // Work for a worker. What it returns is called afterwards on the thread that handed in the
    // job (the GUI thread), unless the job's ticket was dropped by then.
    using Job = std::function<std::function<void()>(Engine &engine)>;
    // Keep it for as long as the answer is wanted.
    using Ticket = std::shared_ptr<void>;

    virtual ~TextRecognizer() = default;
    // Queues the job; jobs wait in order while every worker is busy. Call on the GUI thread.
    [[nodiscard]] virtual Ticket run(Job job) = 0;
    // Non-empty only when no text can be recognised here.
    virtual QString unavailableReason() const { return {}; }
};
