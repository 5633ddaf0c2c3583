/*
 * Decodes a picture, has the engine recognise its text and turns the pixel boxes into fractions of
 * the picture's height, reporting a failed decode apart from a failed recognition.
 */
#include "TextReader.h"

#include <QImageReader>

TextReader::Result TextReader::lines(const QString &path, TextRecognizer::Engine &engine)
{
    // Only the first frame of a multi-frame TIFF is read.
    QImageReader reader(path);
    // The content decides the format, so a file with the wrong extension still decodes.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return {{}, Error::CorruptFile, reader.errorString()};
    const TextRecognizer::Engine::Result recognized = engine.recognize(image);
    if (!recognized.error.isEmpty())
        return {{}, Error::Recognizer, recognized.error};
    return {fromRecognized(recognized.lines, image.height()), Error::None, {}};
}

std::vector<TextLine> TextReader::fromRecognized(const std::vector<RecognizedLine> &lines, int imageHeight)
{
    std::vector<TextLine> out;
    if (imageHeight <= 0)
        return out;
    for (const RecognizedLine &line : lines) {
        // Compared as float because 0.3 held as a double lies just below 0.3f and would be left
        // out.
        if (float(line.confidence) < minimumConfidence)
            continue;
        // A box 27 pixels high at 108 in a picture of 1080 gives a height of 0.025 and a top of
        // 0.1.
        const double height = double(line.box.height()) / imageHeight;
        const double top = double(line.box.top()) / imageHeight;
        out.push_back({line.text, height, top});
    }
    return out;
}
