// Renders Folivo's search window to PNG files without a display, light and dark:
//   folivo-screenshots <output folder>
// Pages: results with the inspector and word marks, a search without results, and the three
// waiting states, over a library of sample decks made in memory. Nothing of the user's is read or
// written. Exits non-zero when a page fails.
#include "FakeSearchLibrary.h"
#include "FolivoImages.h"
#include "PageShots.h"
#include "SearchModel.h"
#include "SearchViewModel.h"
#include "SystemClock.h"
#include "TimerScheduler.h"

#include <QApplication>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include "QuilloQmlPlugins.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Used both for the sample decks' slides and by drawSlide, so pictures and searchable text agree.
const QStringList titles{u"Quarterly review"_s, u"Revenue by region"_s, u"Hiring plan"_s, u"Roadmap"_s,
                         u"Customer stories"_s, u"Budget for next year"_s, u"Risks"_s, u"Questions"_s};

// A slide-like picture: a coloured band, the slide's title and a few lines of body.
QImage drawSlide(const SlideRef &ref, double width)
{
    const int w = int(width);
    // Multiplying before dividing keeps the integer arithmetic right: a width of 640 gives a
    // height of 360, while 9 / 16 alone would be 0.
    QImage image(w, w * 9 / 16, QImage::Format_RGB32);
    // The hue depends on the deck alone, so all slides of a deck share a colour.
    const int hue = int(qHash(ref.deckID) % 360);
    image.fill(QColor::fromHsv(hue, 25, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, w, w * 0.09), QColor::fromHsv(hue, 140, 170));
    QFont font = painter.font();
    // The lower bound keeps small pictures from getting a tiny font: a width of 100 would give 5
    // pixels and gets 8.
    font.setPixelSize(std::max(8, w / 18));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    // Slide numbers start at 1, and the remainder wraps them: number 9 gets the first title again.
    painter.drawText(QRectF(w * 0.08, w * 0.13, w * 0.84, w * 0.1), titles[int(ref.number - 1) % titles.size()]);
    for (int line = 0; line < 4; ++line)
        painter.fillRect(QRectF(w * 0.08, w * (0.27 + line * 0.055), w * (0.7 - line * 0.09), w * 0.022),
                         QColor(150, 150, 150));
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    // Declared before the application, so the folder is removed only after the application is
    // gone.
    QTemporaryDir scratch;
    PageShots::prepare(scratch);
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Folivo"_s);
    const QString out = PageShots::outputFolder(argc, argv);

    SystemClock clock;
    TimerScheduler scheduler;
    FakeSearchLibrary library;
    library.thumbnailFor = [](const SlideRef &ref) { return drawSlide(ref, 640); };
    library.pageFor = drawSlide;
    library.marks = {QRectF(0.08, 0.2, 0.4, 0.09)};
    std::vector<DeckRecord> decks;
    const QStringList names{u"Quarterly review.pptx"_s, u"Board meeting.key"_s, u"Sales kickoff.pdf"_s,
                            u"Product roadmap.pptx"_s, u"All hands.key"_s};
    for (int i = 0; i < names.size(); ++i) {
        DeckRecord deck = testDeck(u"/home/user/Documents/"_s + names[i], titles, i + 1);
        deck.slides[1].notes = u"Revenue grew in every region; the review covers the numbers by quarter."_s;
        // Contains both words of the query that the results page searches for.
        deck.slides[1].body = u"North 41%, South 22%, East 19%, West 18%. Quarterly review of revenue by region."_s;
        if (i == 0) {
            deck.quality = DeckQuality::textOnly;
            deck.note = u"LibreOffice isn't installed"_s;
        }
        decks.push_back(std::move(deck));
    }
    library.setDecks(decks);
    SearchModel model(library, scheduler, clock);
    SearchViewModel view(model);

    const bool ok = PageShots::forEachScheme(out, [&](const PageShots::Scheme &scheme) {
        // The engine takes ownership of the provider, so each scheme's engine gets a new one.
        scheme.engine.addImageProvider(u"folivo"_s, new FolivoImages(library, model));
        const auto page = [&](const QString &name, const std::function<void()> &setUp) {
            setUp();
            // Counted after the set-up and before scheduling, so the wait below ends only on
            // results published from here on. If none come within ten seconds, the page fails.
            const int before = model.resultsPublished();
            model.schedule(0);
            if (!PageShots::serveUntil([&] { return model.resultsPublished() > before; }, 10000))
                return false;
            if (const auto selection = model.selection())
                model.preview(*selection);
            // Without a selection this wait ends at once. Its outcome is ignored: a preview that
            // is late does not fail the page.
            PageShots::serveUntil([&] { return !model.selection() || model.cachedPreview(*model.selection()); }, 5000);
            QQuickView window(&scheme.engine, nullptr);
            window.resize(1000, 640);
            if (!PageShots::load(window, QUrl(u"qrc:/qt/qml/Folivo/qml/SearchView.qml"_s),
                                 {{u"view"_s, QVariant::fromValue(&view)}}))
                return false;
            // The condition of the wait that follows is never true, so only its 400 millisecond
            // limit ends it.
            window.show();
            // Pictures load on workers.
            PageShots::serveUntil([] { return false; }, 400);
            return PageShots::render(window, scheme.file(u"folivo-"_s + name));
        };
        // The order of the pages matters, because each set-up changes only what differs from the
        // page before. The no-decks page, for instance, relies on the looking page having emptied
        // the library.
        bool drawn = page(u"results"_s, [&] {
            library.set(library.isStarted, true);
            library.set(library.currentActivity, LibraryActivity::idle());
            model.setQuery(u"quarterly review"_s);
            // The identifier is derived from the same path that was given to testDeck, so the
            // selection points at the first sample deck.
            model.setSelection(SlideRef{DeckRecord::idFor(u"/home/user/Documents/"_s + names[0]), 2});
        });
        // `&=` does not short-circuit, so a failed page still lets the later ones run their set-up
        // and be drawn.
        drawn &= page(u"no-results"_s, [&] { model.setQuery(u"unicorn budget"_s); });
        drawn &= page(u"not-started"_s, [&] {
            model.setQuery(QString());
            library.set(library.isStarted, false);
        });
        drawn &= page(u"looking"_s, [&] {
            library.setDecks({});
            library.set(library.isStarted, true);
            library.set(library.currentActivity, LibraryActivity::indexing(0, 12, u"Budget.key"_s));
        });
        drawn &= page(u"no-decks"_s, [&] { library.set(library.currentActivity, LibraryActivity::idle()); });
        // The library is shared by all schemes, so the decks are put back for the next one's
        // results page.
        library.setDecks(decks);
        return drawn;
    });
    return ok ? 0 : 1;
}
