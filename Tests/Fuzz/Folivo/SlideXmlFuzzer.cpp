#include "PPTXReader.h"

#include <QStringDecoder>

#include <cstdlib>

// Slide, notes, relationships and presentation parts come from any package a user has: the
// readers must neither crash nor hang, and what they collect is squeezed text, never empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString xml = decoder.decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (decoder.hasError())
        return 0;
    const PPTXReader::ShapeText text = PPTXReader::parseShapes(xml);
    for (const QStringList *list : {&text.titles, &text.bodies, &text.loose}) {
        for (const QString &paragraph : *list) {
            if (paragraph.isEmpty() || paragraph != paragraph.simplified())
                std::abort();
        }
    }
    const PPTXReader::Relationships relationships = PPTXReader::parseRelationships(xml);
    if (relationships.order.size() != relationships.byId.size())
        std::abort();
    (void)PPTXReader::parseSlideOrder(xml);
    return 0;
}
