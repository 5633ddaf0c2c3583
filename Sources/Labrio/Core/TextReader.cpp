#include "TextReader.h"

#include <QImageReader>

#include <algorithm>

TextReader::Result TextReader::lines(const QString &path, TextRecognizer::Engine &engine)
{
    // Only the first frame of a multi-frame TIFF is read.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return {{}, Error::CorruptFile, reader.errorString()};
    const TextRecognizer::Engine::Result recognized = engine.skim(image, linesRead);
    if (!recognized.error.isEmpty())
        return {{}, Error::Recognizer, recognized.error};
    return {fromRecognized(recognized.lines, image.height()), Error::None, {}};
}

namespace {
bool hasLetterOrNumber(const RecognizedWord &word)
{
    return std::any_of(word.text.cbegin(), word.text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

bool isStray(const RecognizedWord &word)
{
    return word.text.trimmed().size() <= 2 && word.confidence < TextReader::strayWordConfidence;
}

// The line without its stray end words: its text and box from the words kept. A line the
// recogniser gave no words for stays as it is.
RecognizedLine withoutStrayEnds(const RecognizedLine &line)
{
    auto first = line.words.cbegin();
    auto last = line.words.cend();
    while (first != last && isStray(*first))
        ++first;
    while (last != first && isStray(*(last - 1)))
        --last;
    if (first == line.words.cbegin() && last == line.words.cend())
        return line;
    RecognizedLine kept{{}, line.confidence, {}, {first, last}};
    QStringList texts;
    for (const RecognizedWord &word : kept.words) {
        texts << word.text;
        kept.box = kept.box.isNull() ? word.box : kept.box.united(word.box);
    }
    kept.text = texts.join(u' ');
    return kept;
}

// The height of the line's text: the median height of its words read with confidence, each
// inside the line's box. An icon or a cursor beside the text, or merged into one word's box, does
// not make it taller. 0 for none.
int textHeight(const RecognizedLine &line)
{
    std::vector<int> heights;
    for (const RecognizedWord &word : line.words) {
        if (word.confidence >= TextReader::strayWordConfidence
            && hasLetterOrNumber(word))
            heights.push_back(word.box.intersected(line.box).height());
    }
    if (heights.empty())
        return 0;
    std::nth_element(heights.begin(), heights.begin() + qsizetype(heights.size() / 2), heights.end());
    return heights[heights.size() / 2];
}

// A line none of whose words of letters or digits was read with some confidence is an icon or a
// picture read as text: a bar or a bracket read surely does not make it text.
bool isNoise(const RecognizedLine &line)
{
    return !line.words.empty() && std::none_of(line.words.cbegin(), line.words.cend(), [](const RecognizedWord &word) {
        return word.confidence >= TextReader::noiseConfidence && hasLetterOrNumber(word);
    });
}
}

std::vector<TextLine> TextReader::fromRecognized(const std::vector<RecognizedLine> &lines, int imageHeight)
{
    std::vector<TextLine> out;
    if (imageHeight <= 0)
        return out;
    for (const RecognizedLine &recognized : lines) {
        if (float(recognized.confidence) < minimumConfidence || isNoise(recognized))
            continue;
        const RecognizedLine line = withoutStrayEnds(recognized);
        if (line.text.trimmed().isEmpty())
            continue;
        const double height = double(line.box.height()) / imageHeight;
        const double top = double(line.box.top()) / imageHeight;
        out.push_back({line.text, height, top, double(textHeight(line)) / imageHeight});
    }
    return out;
}
