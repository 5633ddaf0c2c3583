#pragma once

#include "TextRecognizer.h"

#include <QString>

#include <vector>

// One recognised line of a screenshot: its text as the recogniser gave it, and its box as
// fractions of the picture's height (top 0 touches the top edge).
struct TextLine
{
    QString text;
    double height = 0;
    double top = 0;
    // The height of its text (the median height of its confidently read words) as a fraction of
    // the picture's height; 0 when the recogniser gave no words. Unlike the box, an icon beside
    // the text does not make it taller.
    double textHeight = 0;

    friend bool operator==(const TextLine &, const TextLine &) = default;
};

// Reads the text lines of one screenshot file: decodes its first frame and hands it to a
// recogniser's engine. Runs on the recogniser's worker, never on the GUI thread.
class TextReader
{
public:
    enum class Error {
        None,
        CorruptFile, // no picture could be decoded from the file (missing, empty, not an image)
        Recognizer,  // the recogniser itself failed; `message` says how
    };
    struct Result
    {
        std::vector<TextLine> lines;
        Error error = Error::None;
        QString message;
        bool ok() const { return error == Error::None; }
    };

    // On a page of more rows of text, only its taller text, this many rows from the top and the last
    // few are read: the namer looks no further, and a page of body text reads in half the time.
    static constexpr int linesRead = 10;
    // Lines whose confidence is below this are left out.
    static constexpr float minimumConfidence = 0.3f;
    // A word of one or two characters at either end of a line, read with less confidence than
    // this, is an icon, an avatar or a cursor read as letters: it is dropped from the line.
    static constexpr double strayWordConfidence = 0.7;
    // A line none of whose words of letters or digits reaches this confidence is left out.
    static constexpr double noiseConfidence = 0.7;

    TextReader() = delete;
    static Result lines(const QString &path, TextRecognizer::Engine &engine);
    // The recogniser's lines for a picture `imageHeight` pixels high, in its order, without their
    // stray end words.
    static std::vector<TextLine> fromRecognized(const std::vector<RecognizedLine> &lines, int imageHeight);
};
