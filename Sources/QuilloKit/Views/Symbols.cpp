/*
 * Turns symbol names into coloured images drawn from SVG resources. An image request is split into
 * a name and an optional colour, the name is looked up in a fixed table to find its file, and the
 * drawing is rendered at the size asked for. A name that cannot be resolved becomes a circle, so a
 * view shows a shape instead of a gap. Rendered images are not cached here: each request reads and
 * parses its SVG again.
 */
#include "Symbols.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrlQuery>

namespace {
// Maps the names used by callers to file names without folder or ending. Several names may share
// one drawing, as "mic.slash" and "mic.slash.fill" both give "mic-off", but a filled form can also
// have its own, as "folder.fill" gives "folder-open". A new entry needs an SVG of that name among
// the resources, otherwise the circle is drawn. The table is built on first use and kept for the
// life of the process.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("gearshape"), QStringLiteral("settings")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron-left")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron-right")},
        {QStringLiteral("xmark"), QStringLiteral("x")},
        {QStringLiteral("power"), QStringLiteral("power")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("layout-grid")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("triangle-alert")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("triangle-alert")},
        {QStringLiteral("square.on.square"), QStringLiteral("copy")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("share")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("accessibility"), QStringLiteral("accessibility")},
        {QStringLiteral("applescript"), QStringLiteral("scroll-text")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("clipboard-copy")},
        {QStringLiteral("mic"), QStringLiteral("mic")},
        {QStringLiteral("mic.slash"), QStringLiteral("mic-off")},
        {QStringLiteral("mic.slash.fill"), QStringLiteral("mic-off")},
        {QStringLiteral("airpods"), QStringLiteral("headphones")},
        {QStringLiteral("speaker.wave.2"), QStringLiteral("volume-2")},
        {QStringLiteral("speaker.slash"), QStringLiteral("volume-x")},
        {QStringLiteral("waveform"), QStringLiteral("audio-waveform")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("undo-2")},
        {QStringLiteral("tray.and.arrow.down.fill"), QStringLiteral("inbox")},
        {QStringLiteral("text.viewfinder"), QStringLiteral("scan-text")},
        {QStringLiteral("camera.viewfinder"), QStringLiteral("scan")},
        {QStringLiteral("info.circle"), QStringLiteral("info")},
        {QStringLiteral("photo.on.rectangle"), QStringLiteral("images")},
        {QStringLiteral("rectangle.and.text.magnifyingglass"), QStringLiteral("file-search")},
        {QStringLiteral("text.alignleft"), QStringLiteral("align-left")},
        {QStringLiteral("lock.shield"), QStringLiteral("shield-check")},
        {QStringLiteral("chart.pie"), QStringLiteral("chart-pie")},
        {QStringLiteral("chart.pie.fill"), QStringLiteral("chart-pie")},
        {QStringLiteral("waveform.badge.mic"), QStringLiteral("audio-waveform")},
        {QStringLiteral("hands.clap.fill"), QStringLiteral("hand")},
        {QStringLiteral("circle"), QStringLiteral("circle")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("archive-arrow-down")},
        {QStringLiteral("sparkles"), QStringLiteral("sparkles")},
        {QStringLiteral("photo"), QStringLiteral("image")},
        {QStringLiteral("text.bubble"), QStringLiteral("message-square-text")},
        {QStringLiteral("rectangle.on.rectangle.slash"), QStringLiteral("image-off")},
        {QStringLiteral("plus.rectangle.on.rectangle"), QStringLiteral("copy-plus")},
        {QStringLiteral("arrow.up.forward.app"), QStringLiteral("square-arrow-out-up-right")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("circle-check")},
        {QStringLiteral("doc.text"), QStringLiteral("file-text")},
        {QStringLiteral("shippingbox"), QStringLiteral("package")},
        {QStringLiteral("trash"), QStringLiteral("trash-2")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("circle-check")},
        {QStringLiteral("arrow.uturn.backward.circle.fill"), QStringLiteral("undo-2")},
        {QStringLiteral("lock.fill"), QStringLiteral("lock")},
        {QStringLiteral("plus"), QStringLiteral("plus")},
        {QStringLiteral("minus"), QStringLiteral("minus")},
        {QStringLiteral("list.bullet.rectangle"), QStringLiteral("square-list")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder-open")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("search")},
        {QStringLiteral("arrow.right.arrow.left"), QStringLiteral("arrow-left-right")},
        {QStringLiteral("chevron.down"), QStringLiteral("chevron-down")},
        {QStringLiteral("lock.shield.fill"), QStringLiteral("shield-check")},
        {QStringLiteral("shield.slash"), QStringLiteral("shield-off")},
        {QStringLiteral("keyboard"), QStringLiteral("keyboard")},
        {QStringLiteral("lock"), QStringLiteral("lock")},
        {QStringLiteral("hand.raised.fill"), QStringLiteral("hand")},
        {QStringLiteral("hands.clap"), QStringLiteral("hand")},
        {QStringLiteral("mic.fill"), QStringLiteral("mic")},
        {QStringLiteral("mic.badge.xmark"), QStringLiteral("mic-off")},
        {QStringLiteral("playpause.fill"), QStringLiteral("play")},
        {QStringLiteral("forward.fill"), QStringLiteral("skip-forward")},
        {QStringLiteral("speaker.slash.fill"), QStringLiteral("volume-x")},
        {QStringLiteral("speaker.badge.exclamationmark.fill"), QStringLiteral("volume-x")},
        {QStringLiteral("speaker.wave.2.fill"), QStringLiteral("volume-2")},
        {QStringLiteral("display"), QStringLiteral("monitor")},
        {QStringLiteral("square.2.layers.3d"), QStringLiteral("layers")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("circle-x")},
        {QStringLiteral("hand.raised"), QStringLiteral("hand")},
        {QStringLiteral("hourglass"), QStringLiteral("hourglass")},
        {QStringLiteral("exclamationmark.bubble"), QStringLiteral("message-square-warning")},
        {QStringLiteral("icloud"), QStringLiteral("cloud")},
        {QStringLiteral("menubar.dock.rectangle"), QStringLiteral("dock")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("circle-arrow-down")},
        {QStringLiteral("minus.circle"), QStringLiteral("circle-minus")},
    };
    return names;
}

QString pathOf(const QString &file)
{
    // The leading ":/" points into the resources built into the program, so "mic-off" becomes
    // ":/QuilloKit/Symbols/mic-off.svg". Whether the file exists is left to the callers.
    return QStringLiteral(":/QuilloKit/Symbols/") + file + QStringLiteral(".svg");
}
}

bool Symbols::hasSymbol(const QString &name)
{
    const auto it = table().constFind(name);
    return it != table().constEnd() && QFile::exists(pathOf(*it));
}

QString Symbols::fileFor(const QString &name)
{
    // An unknown name gives an empty string, which the next test catches before a path is built
    // from it.
    const QString file = table().value(name);
    if (!file.isEmpty() && QFile::exists(pathOf(file)))
        return pathOf(file);
    // The circle's own file is not checked; if it were absent, render() would fail to open it and
    // return a null image.
    return pathOf(QStringLiteral("circle"));
}

QImage Symbols::render(const QString &name, const QSize &size, const QColor &color)
{
    QFile file(fileFor(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The icons stroke with currentColor; give it the colour asked for.
    QByteArray svg = file.readAll();
    // Done on the text before parsing, so every currentColor in the file changes. The name has the
    // form #rrggbb and carries no alpha; that is applied as painter opacity below. A
    // half-transparent red becomes "#ff0000" drawn at an opacity of about 0.5.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, so it has to be cleared before an icon with open
    // areas is drawn on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(color.alphaF());
    // Without a target rectangle the drawing is stretched over the whole image, so a square icon
    // keeps its proportions only at a square size.
    renderer.render(&painter);
    return image;
}

// The id is a symbol name, optionally followed by a query: "mic.slash?color=%23ff0000" gives the
// name "mic.slash" and the colour "#ff0000". The # is written as %23 there, and the full decoding
// below turns it back.
QImage SymbolImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const qsizetype mark = id.indexOf(QLatin1Char('?'));
    const QString name = mark < 0 ? id : id.left(mark);
    QColor color(Qt::black);
    if (mark >= 0) {
        const QUrlQuery query(id.mid(mark + 1));
        const QColor asked(query.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded));
        // A query without a colour, or with one Qt cannot read, leaves the black set above.
        if (asked.isValid())
            color = asked;
    }
    // A size counts only when both sides are above zero. A request of 48 × 0 is treated like none
    // at all and gives 24 × 24.
    const QSize out = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(24, 24);
    // The pointer may be null; otherwise the caller learns the size really drawn, including the 24
    // × 24 default.
    if (size)
        *size = out;
    return Symbols::render(name, out, color);
}
