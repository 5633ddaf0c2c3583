/*
 * Examines a live Qt Quick window and returns a sentence for each visual problem: parts drawn by
 * Qt's own style, weak contrast, symbols lying over text, and scrolling without a visible bar.
 * check() first walks the item tree to collect what matters, then compares the colours the items
 * declare with pixels from pictures of the window. For those pictures it hides the texts and turns
 * toggles over, restoring both afterwards. It also runs the event loop, so other pending work may
 * happen during a call.
 */
#include "PageLook.h"

#include <QCoreApplication>
#include <QFont>
#include <QHash>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

namespace PageLook {

namespace {

// Undoes the sRGB curve for one component from 0 to 1, as luminance must be summed in linear
// light: 0.5 becomes about 0.214.
double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance as WCAG defines it; the weights add up to 1, so black gives 0 and white 1.
double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Compares names along the whole chain of base classes, so Qt's private types can be recognised
// without their headers, and a QML type built on one of them matches too.
bool inherits(const QObject *object, const char *className)
{
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        if (qstrcmp(meta->className(), className) == 0)
            return true;
    }
    return false;
}

// The file an item was written in: the page's own for the items it declares, Qt's style file
// for the parts a Quick Controls style draws.
QString definedIn(const QObject *object)
{
    // An object without a QML context of its own is credited to the nearest parent that has one;
    // with none at all the result is empty.
    for (; object; object = object->parent()) {
        if (const QQmlContext *context = QQmlEngine::contextForObject(object))
            return context->baseUrl().toString();
    }
    return {};
}

// Matches the folder that holds the Controls styles, whichever of them is in use.
bool fromQtStyle(const QObject *object)
{
    return definedIn(object).contains(QLatin1String("/QtQuick/Controls/"));
}

// Opacity multiplies down the tree: an item at 0.8 inside a parent at 0.5 shows at 0.4. A null
// item gives 1, so the parent of a root item can be passed in.
double effectiveOpacity(const QQuickItem *item)
{
    double opacity = 1.0;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

// The part of the item's rectangle the window shows: inside the window and every clipping
// ancestor.
QRect shownRect(const QQuickItem *item, const QRectF &local, const QSize &window)
{
    QRectF rect = item->mapRectToScene(local);
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (up->clip())
            rect &= up->mapRectToScene(up->boundingRect());
    }
    // Rounds outwards to whole pixels, then cuts to the window. An item scrolled out of sight
    // comes back empty, which callers test for before reading pixels.
    return rect.toAlignedRect() & QRect(QPoint(0, 0), window);
}

// Builds the name used in the messages: Label_QMLTYPE_12 becomes Label and QQuickText becomes
// Text, followed by the object name and the first 40 characters of the text where there are any.
QString describe(const QQuickItem *item)
{
    QString name = QString::fromLatin1(item->metaObject()->className());
    if (const int cut = name.indexOf(QLatin1String("_QMLTYPE_")); cut > 0)
        name.truncate(cut);
    if (name.startsWith(QLatin1String("QQuick")))
        name.remove(0, 6);
    if (!item->objectName().isEmpty())
        name += QLatin1String(" \"") + item->objectName() + QLatin1Char('"');
    const QString text = item->property("text").toString();
    if (!text.isEmpty())
        name += QStringLiteral(" «") + text.left(40) + QStringLiteral("»");
    return name;
}

QString ratio(double value)
{
    return QString::number(value, 'f', 2) + QLatin1String(":1");
}

bool isText(const QQuickItem *item)
{
    return inherits(item, "QQuickText") || inherits(item, "QQuickTextInput") || inherits(item, "QQuickTextEdit");
}

// Where a Text item draws its glyphs: its content box placed by its padding and alignment.
QRectF glyphBox(const QQuickItem *item)
{
    // The input types are taken at their full rectangle; the properties read below are those of
    // Text.
    if (!inherits(item, "QQuickText"))
        return item->boundingRect();
    const double left = item->property("leftPadding").toDouble();
    const double right = item->property("rightPadding").toDouble();
    const double top = item->property("topPadding").toDouble();
    const double bottom = item->property("bottomPadding").toDouble();
    // Content larger than the item is held to the room inside the padding.
    const double w = std::min(item->property("contentWidth").toDouble(), item->width() - left - right);
    const double h = std::min(item->property("contentHeight").toDouble(), item->height() - top - bottom);
    // The effective alignment already takes a mirrored layout into account.
    const int horizontal = item->property("effectiveHorizontalAlignment").toInt();
    const int vertical = item->property("verticalAlignment").toInt();
    // For an item 200 wide with 10 of padding on both sides and content 80 wide, centred text
    // starts at 10 + (200 - 20 - 80) / 2 = 60.
    double x = left;
    if (horizontal & Qt::AlignRight)
        x = item->width() - right - w;
    else if (horizontal & Qt::AlignHCenter)
        x = left + (item->width() - left - right - w) / 2;
    double y = top;
    if (vertical & Qt::AlignBottom)
        y = item->height() - bottom - h;
    else if (vertical & Qt::AlignVCenter)
        y = top + (item->height() - top - bottom - h) / 2;
    // Padding larger than the item would make a size negative; it becomes an empty box instead.
    return QRectF(x, y, std::max(0.0, w), std::max(0.0, h));
}

bool isSymbol(const QQuickItem *item)
{
    return inherits(item, "QQuickImage") && item->property("source").toUrl().toString().startsWith(QLatin1String("image://symbol/"));
}

// Flickable.AutoFlickDirection (0), AutoFlickIfNeeded (0xc) or any direction with VerticalFlick.
bool vertical(int direction)
{
    // 0xc needs its own test, as its bits do not include 2; direction 3, both ways, passes through
    // the last one.
    return direction == 0 || direction == 0xc || (direction & 2);
}

// Goes through the tree with parents before their children. When `each` returns false, the item's
// children are skipped but its siblings are still visited. An invisible or fully transparent item
// hides its whole branch.
void visit(QQuickItem *item, const std::function<bool(QQuickItem *)> &each)
{
    if (!item || !item->isVisible() || item->opacity() <= 0.0)
        return;
    if (!each(item))
        return;
    for (QQuickItem *child : item->childItems())
        visit(child, each);
}

QImage grab(QQuickWindow &window)
{
    // Lets pending changes, such as an opacity or a checked state just set, take effect before the
    // picture is taken.
    QCoreApplication::processEvents();
    QImage image = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    // Items are placed in the window's own units; on a HiDPI screen the picture has more pixels.
    // Taking every n-th pixel keeps each colour as drawn, where a smooth scale would blend them.
    if (image.size() != window.size())
        image = image.scaled(window.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

// Null also stands for a part that is hidden or has no area, so callers can fall back to another
// part.
QQuickItem *partOf(QQuickItem *control, const char *name)
{
    auto *part = qvariant_cast<QQuickItem *>(control->property(name));
    return part && part->isVisible() && part->width() > 0 && part->height() > 0 ? part : nullptr;
}

// The colours that make up at least `share` of the area's pixels.
QList<QColor> mainColours(const QImage &image, const QRect &area, double share)
{
    // `area` must lie inside the image, as the rows are read without a check; shownRect() cuts to
    // the window and grab() returns a picture of the window's size.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    QList<QColor> found;
    const int total = std::max<qsizetype>(1, area.width() * area.height());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // In an area of 20 × 20 a share of 0.05 asks for at least 20 pixels of exactly one colour,
        // which drops most blended edge pixels.
        if (it.value() >= share * total)
            found << QColor::fromRgb(it.key());
    }
    return found;
}

// The page around `area`: a band of a few pixels outside it.
QColor around(const QImage &image, const QRect &area)
{
    // Three pixels on each side, fewer where the area touches the picture's edge.
    const QRect outer = area.adjusted(-3, -3, 3, 3) & image.rect();
    QHash<QRgb, int> counts;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (!area.contains(x, y))
                ++counts[image.pixel(x, y) | 0xff000000u];
        }
    }
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    // An area that fills the whole picture leaves no band, and the colour is then invalid.
    return most > 0 ? QColor::fromRgb(best) : QColor();
}

// The layer of popups when a modal one has laid its shade over the page: the page beneath is
// then set aside, and only what lies on the layer is read.
QQuickItem *modalLayer(QQuickItem *page)
{
    QQuickItem *layer = nullptr;
    visit(page, [&](QQuickItem *item) {
        if (layer)
            return false;
        if (inherits(item, "QQuickOverlay")) {
            const auto children = item->childItems();
            // A shade is a visible child that covers the whole overlay. Popups are left out of the
            // test, since one as large as the window would pass for a shade.
            const bool shaded = std::any_of(children.cbegin(), children.cend(), [&](QQuickItem *child) {
                return child->isVisible() && child->opacity() > 0.0 && !inherits(child, "QQuickPopupItem")
                       && child->width() >= item->width() && child->height() >= item->height();
            });
            if (shaded)
                layer = item;
            // The overlay's own children are not walked here; the caller visits them if the layer
            // is returned.
            return false;
        }
        return true;
    });
    return layer;
}

QString tipText(const QObject &tip)
{
    return tip.property("text").toString().left(40);
}

} // namespace

// Works from declared colours, not pixels, so a tooltip that is not on screen can be judged too.
// It returns at most one fault: the style first, then missing parts, then contrast.
QStringList tipFaults(const QObject &tip, const QColor &page)
{
    auto *card = qvariant_cast<QQuickItem *>(tip.property("background"));
    auto *words = qvariant_cast<QQuickItem *>(tip.property("contentItem"));
    if ((card && fromQtStyle(card)) || (words && fromQtStyle(words)))
        return {QStringLiteral("tooltip «%1» is drawn by Qt's own control style, not the kit's").arg(tipText(tip))};
    if (!card || !words)
        return {QStringLiteral("tooltip «%1» has no card or no words of its own").arg(tipText(tip))};
    // See-through colours are flattened from the bottom up: the card on the page, then the words
    // on the result.
    const QColor paper = over(card->property("color").value<QColor>(), page);
    const QColor ink = over(words->property("color").value<QColor>(), paper);
    const double measured = contrast(ink, paper);
    if (measured < textContrast) {
        return {QStringLiteral("tooltip «%1» is %2 (%3 on %4), needs %5")
                    .arg(tipText(tip), ratio(measured), ink.name(), paper.name(), ratio(textContrast))};
    }
    return {};
}

// The WCAG ratio, from 1 for equal colours to 21 for black on white (1.05 / 0.05). The order of
// the arguments does not matter.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Mixes by the ink's alpha times `opacity`: black at half alpha on white gives middle grey. The
// result is opaque, and the alpha of `paper` is not used.
QColor over(const QColor &ink, const QColor &paper, double opacity)
{
    const double a = ink.alphaF() * opacity;
    return QColor::fromRgbF(float(ink.redF() * a + paper.redF() * (1 - a)), float(ink.greenF() * a + paper.greenF() * (1 - a)),
                            float(ink.blueF() * a + paper.blueF() * (1 - a)));
}

// Returns the most frequent exact colour, so smoothed edges do not shift it as an average would.
// On a tie, the colour that reached the count first wins; an area outside the image gives an
// invalid colour.
QColor dominant(const QImage &image, const QRect &area)
{
    const QRect inside = area & image.rect();
    if (inside.isEmpty())
        return {};
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int most = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = line[x] | 0xff000000u;
            const int n = ++counts[pixel];
            if (n > most) {
                most = n;
                best = pixel;
            }
        }
    }
    return QColor::fromRgb(best);
}

// The order of the steps matters. `bare` is filled first so that later steps can skip controls
// already reported, and the texts stay hidden from the first picture until the end, so that fills
// and handles are measured without glyphs.
QStringList check(QQuickWindow &window)
{
    QStringList problems;
    QQuickItem *page = window.contentItem();
    const QSize size = window.size();

    // Controls a Qt Quick Controls style draws: one line for the control, whatever its parts.
    QSet<QQuickItem *> bare;
    visit(page, [&](QQuickItem *item) {
        if (!fromQtStyle(item))
            return true;
        QQuickItem *control = item;
        // Climbs to the outermost part the style drew; if that sits directly in a control declared
        // elsewhere, the control is named instead.
        while (control->parentItem() && fromQtStyle(control->parentItem()))
            control = control->parentItem();
        if (control->parentItem() && inherits(control->parentItem(), "QQuickControl"))
            control = control->parentItem();
        if (!bare.contains(control)) {
            bare.insert(control);
            problems << QStringLiteral("%1 is drawn by Qt's own control style, not the kit's").arg(describe(control));
        }
        // Nothing below a part drawn by the style is visited, so its inner pieces add no lines.
        return false;
    });

    // Tooltips, shown or not: Qt's attached ToolTip always draws in Qt's own style, and a declared
    // one must be the kit's, its words readable on its card.
    visit(page, [&](QQuickItem *item) {
        // Goes through the object children, because tooltips are not items and would be missing
        // from childItems().
        for (QObject *child : item->children()) {
            if (inherits(child, "QQuickToolTipAttached")) {
                const QString text = child->property("text").toString();
                if (!text.isEmpty())
                    problems << QStringLiteral("%1 has a tooltip «%2» drawn by Qt's own control style, not the kit's")
                                    .arg(describe(item), text.left(40));
            } else if (inherits(child, "QQuickToolTip")) {
                // The window's colour stands in for the page, as a closed tooltip has no place on
                // it yet.
                problems << tipFaults(*child, window.color());
            }
        }
        return true;
    });

    // Texts and symbols as they stand, then the page with every text hidden: what lies behind each.
    struct Shown
    {
        QQuickItem *item;
        QRect glyphs;
    };
    QList<Shown> texts;
    QList<Shown> symbols;
    QList<QQuickItem *> toggles;
    QList<QQuickItem *> scrollBars;
    QList<QQuickItem *> flickables;
    QQuickItem *readable = modalLayer(page);
    // Each item lands in at most one list. Only this collection is limited to a modal layer; the
    // two walks above cover the whole page.
    visit(readable ? readable : page, [&](QQuickItem *item) {
        if (isText(item)) {
            const QString text = item->property("text").toString().trimmed();
            const QRect glyphs = shownRect(item, glyphBox(item), size);
            // Disabled texts are exempt from the contrast rule, and blank or practically invisible
            // ones have nothing to read.
            if (!text.isEmpty() && !glyphs.isEmpty() && item->isEnabled() && effectiveOpacity(item) > 0.01)
                texts << Shown{item, glyphs};
        } else if (isSymbol(item)) {
            const QRect box = shownRect(item, item->boundingRect(), size);
            if (!box.isEmpty())
                symbols << Shown{item, box};
        } else if (inherits(item, "QQuickAbstractButton") && item->property("checkable").toBool() && item->isEnabled()) {
            toggles << item;
        } else if (inherits(item, "QQuickScrollBar")) {
            scrollBars << item;
        } else if (inherits(item, "QQuickFlickable")) {
            flickables << item;
        }
        return true;
    });

    for (const Shown &text : texts) {
        for (const Shown &symbol : symbols) {
            const QRect both = text.glyphs & symbol.glyphs;
            // More than a quarter of the symbol must be covered: for one of 16 × 16, an overlap
            // above 64 of its 256 pixels. Rectangles that do not meet give 0.
            if (both.width() * both.height() * 4 > symbol.glyphs.width() * symbol.glyphs.height())
                problems << QStringLiteral("%1 lies over %2").arg(describe(symbol.item), describe(text.item));
        }
    }

    // Kept in the order of `texts`, so one index serves both lists. Opacity is used rather than
    // visibility because hiding an item could make a layout move its neighbours.
    QList<std::pair<QQuickItem *, qreal>> hidden;
    for (const Shown &text : texts) {
        hidden.append({text.item, text.item->opacity()});
        text.item->setOpacity(0);
    }
    const QImage behind = grab(window);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const Shown &text = texts[i];
        const QColor paper = dominant(behind, text.glyphs);
        // The item's own opacity is 0 by now, so the saved value is multiplied with that of its
        // ancestors.
        const QColor ink = over(text.item->property("color").value<QColor>(), paper,
                                effectiveOpacity(text.item->parentItem()) * hidden[i].second);
        const QFont font = text.item->property("font").value<QFont>();
        // A font sized in points has no pixel size; at 96 dots per inch 18 points are 24 pixels.
        const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4.0 / 3.0;
        // Large text may have less contrast: from 24 pixels at any weight, or from 18.66 (about 14
        // points) when at least semi-bold.
        const bool large = px >= 24 || (px >= 18.66 && font.weight() >= QFont::DemiBold);
        const double needed = large ? largeTextContrast : textContrast;
        const double measured = contrast(ink, paper);
        if (measured < needed) {
            problems << QStringLiteral("text %1 is %2 (%3 on %4), needs %5")
                            .arg(describe(text.item), ratio(measured), ink.name(), paper.name(), ratio(needed));
        }
        // Words a styled text sets in a colour of their own (search marks, links) read too.
        static const QRegularExpression spanColour(QStringLiteral(R"(color\s*[:=]\s*["']?(#[0-9a-fA-F]{6})\b)"));
        const QString markup = text.item->property("text").toString();
        // Finds colours written like color:#aa3300, six digits long, and judges them at the same
        // opacity and limit as the text itself.
        for (auto it = spanColour.globalMatch(markup); it.hasNext();) {
            const QColor spanInk = over(QColor(it.next().captured(1)), paper, effectiveOpacity(text.item->parentItem()) * hidden[i].second);
            const double span = contrast(spanInk, paper);
            if (span < needed) {
                problems << QStringLiteral("text %1 has words in %2 at %3 on %4, needs %5")
                                .arg(describe(text.item), spanInk.name(), ratio(span), paper.name(), ratio(needed));
                // One weak colour is enough to report the text.
                break;
            }
        }
    }

    // Each switch, box and segment turned over and back, with the texts still hidden.
    for (QQuickItem *toggle : std::as_const(toggles)) {
        if (bare.contains(toggle))
            continue;
        QQuickItem *indicator = partOf(toggle, "indicator");
        // The indicator is where a box or switch shows its state; a segment without one shows it
        // in its background, and failing both the whole item is compared.
        QQuickItem *part = indicator ? indicator : partOf(toggle, "background");
        if (!part)
            part = toggle;
        const QRect area = shownRect(part, part->boundingRect(), size);
        if (area.width() < 2 || area.height() < 2)
            continue;
        // `behind` already shows the present state, so one more picture with the state reversed
        // gives the pair. The old value is put back before anything is judged.
        const bool was = toggle->property("checked").toBool();
        const QColor now = dominant(behind, area);
        toggle->setProperty("checked", !was);
        const QImage turned = grab(window);
        toggle->setProperty("checked", was);
        const QColor other = dominant(turned, area);
        const double states = contrast(now, other);
        if (states < controlContrast) {
            problems << QStringLiteral("%1: on and off differ by %2 (%3 and %4), needs %5")
                            .arg(describe(toggle), ratio(states), now.name(), other.name(), ratio(controlContrast));
        }
        // A box or switch that is off still shows where it is.
        if (indicator) {
            // Picks whichever of the two pictures was taken while the toggle was off.
            const QImage &off = was ? turned : behind;
            const QColor page = around(off, area);
            double best = 1.0;
            // An outline alone can be enough: a colour counts from 5% of the area, which is 40
            // pixels in an indicator of 40 × 20. The best contrast among these colours decides.
            for (const QColor &colour : mainColours(off, area, 0.05))
                best = std::max(best, contrast(colour, page));
            if (best < controlContrast) {
                problems << QStringLiteral("%1: when off it shows at %2 against %3, needs %4")
                                .arg(describe(toggle), ratio(best), page.name(), ratio(controlContrast));
            }
        }
    }

    // A page that scrolls shows it: its scroll bar's handle stands out.
    QSet<QQuickItem *> shownBars;
    for (QQuickItem *bar : std::as_const(scrollBars)) {
        // The bar's size is the visible share of the content; at 1 everything fits and there is
        // nothing to show.
        if (bar->property("size").toDouble() >= 1.0 || bare.contains(bar))
            continue;
        QQuickItem *handle = partOf(bar, "contentItem");
        const QRect area = handle ? shownRect(handle, handle->boundingRect(), size) : QRect();
        // A bar may fade its handle away when idle, so an unseen handle is reported only under the
        // always-on policy. It also stays out of `shownBars`, which the next loop relies on.
        if (!handle || area.isEmpty() || effectiveOpacity(handle) < 0.5) {
            if (bar->property("policy").toInt() == 2 /* AlwaysOn */)
                problems << QStringLiteral("%1 shows no handle").arg(describe(bar));
            continue;
        }
        // Entered before the contrast test, so a faint handle brings one complaint and not a
        // second one about a missing bar.
        shownBars.insert(bar);
        const double measured = contrast(dominant(behind, area), around(behind, area));
        if (measured < controlContrast)
            problems << QStringLiteral("%1: its handle shows at %2, needs %3").arg(describe(bar), ratio(measured), ratio(controlContrast));
    }
    for (QQuickItem *flickable : std::as_const(flickables)) {
        // Content has to exceed the height by more than one unit, so rounding does not count as
        // scrolling.
        const bool scrolls = flickable->property("interactive").toBool() && flickable->height() > 0
                             && flickable->property("contentHeight").toDouble() > flickable->height() + 1
                             && vertical(flickable->property("flickableDirection").toInt());
        if (!scrolls)
            continue;
        // Its own bar, or the one a ScrollView attaches to it and lays beside it, with its handle drawn.
        QObjectList children = flickable->children();
        if (QQuickItem *view = flickable->parentItem(); view && inherits(view, "QQuickScrollView"))
            children += view->children();
        const bool shows = std::any_of(children.cbegin(), children.cend(), [&](QObject *child) {
            // The attached object is not a bar itself; it holds the bar in its `vertical`
            // property.
            if (inherits(child, "QQuickScrollBarAttached"))
                child = qvariant_cast<QQuickItem *>(child->property("vertical"));
            auto *bar = qobject_cast<QQuickItem *>(child);
            return bar && shownBars.contains(bar);
        });
        if (!shows)
            problems << QStringLiteral("%1 scrolls without a scroll bar").arg(describe(flickable));
    }

    // Restored after the last picture. Nothing returns from check() between hiding the texts and
    // this point; an early return added there would leave them invisible.
    for (const auto &[item, opacity] : hidden)
        item->setOpacity(opacity);
    QCoreApplication::processEvents();
    return problems;
}

}
