// The search window's speed goals: typing over 100,000 slides, from the query set to its hits
// published, p95 under 30 ms (the typing delay left out); a grid of 10,000 cards scrolled through
// with few live cards and frames under 16 ms; show() to a focused field under 150 ms, first and
// later.
#include "FakeClock.h"
#include "FakeKeyEvents.h"
#include "FakeScheduler.h"
#include "FakeSearchLibrary.h"
#include "FakeSettingsStore.h"
#include "FakeWorkspace.h"
#include "FolivoImages.h"
#include "KitViews.h"
#include "SearchModel.h"
#include "SearchViewModel.h"
#include "SearchWindowController.h"
#include "EventWait.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>

#include <benchmark/benchmark.h>

#include <random>

// Three benchmarks drive the search model, a card grid and the window controller over fake clocks,
// schedulers and libraries, and time real work with QElapsedTimer. Each one first calls
// application(), because the Qt objects it builds need the process-wide QApplication. Inside the
// loop each starts a timer, triggers the work, waits for its visible result and hands the elapsed
// seconds to Google Benchmark as manual time, so setup and bookkeeping stay out of the figures.
// The samples are also kept in vectors, which p95() reduces to the counters reported at the end.
Q_IMPORT_QML_PLUGIN(QuilloKitPlugin)
Q_IMPORT_QML_PLUGIN(FolivoPlugin)

using namespace Qt::StringLiterals;

namespace {

QApplication &application()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static and not locals of one call.
    static int argc = 1;
    static char name[] = "FolivoSearchWindowBenchmark";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        // The platform plugin is chosen while QApplication is constructed, so both variables must
        // be set before the new below. Offscreen windows and the software renderer let the
        // benchmarks run without a display or a GPU.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        return new QApplication(argc, argv);
    }();
    return *app;
}


bool serveEventsUntil(const std::function<bool()> &done)
{
    return EventWait::until(done, 20000);
}

// Sorts a copy and takes the element at the 95% position, rounded down, without interpolating. For
// 60 values, 59 * 0.95 = 56.05 gives index 56, the 57th smallest. Needs at least one value,
// because size() - 1 wraps round on an empty vector.
double p95(const std::vector<double> &values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[size_t(double(sorted.size() - 1) * 0.95)];
}

// 1,000 decks of 100 slides with words drawn from a small vocabulary, as the readers' benchmark.
std::vector<DeckRecord> decks100k()
{
    const QStringList vocabulary{u"revenue"_s, u"growth"_s,   u"pipeline"_s, u"quarterly"_s, u"customer"_s, u"roadmap"_s,
                                 u"hiring"_s,  u"budget"_s,   u"launch"_s,   u"market"_s,    u"strategy"_s, u"platform"_s};
    // The fixed seed gives the same word sequence on each run, so timings compare like with like.
    // Twelve words times fifty numbers make at most 600 distinct terms, and "pipeline17" is one of
    // them.
    std::mt19937 random(7);
    const auto sentence = [&](int words) {
        QStringList out;
        for (int i = 0; i < words; ++i)
            out.append(vocabulary[int(random() % vocabulary.size())] + QString::number(random() % 50));
        return out.join(u' ');
    };
    std::vector<DeckRecord> decks;
    for (int d = 0; d < 1000; ++d) {
        // The last argument cycles through 0 to 299, so deck 300 gets the same value as deck 0.
        // The deck starts without slides; the loop below adds 100, numbered from 1.
        DeckRecord deck = testDeck(u"/home/ann/Documents/Deck %1.pptx"_s.arg(d), {}, d % 300);
        for (int s = 1; s <= 100; ++s)
            deck.slides.push_back({s, sentence(5), sentence(30), sentence(20), {}, false, true});
        decks.push_back(std::move(deck));
    }
    return decks;
}

void typingToPublished(benchmark::State &state)
{
    application();
    FakeClock clock;
    FakeScheduler scheduler{clock};
    FakeSearchLibrary library;
    library.setDecks(decks100k());
    SearchModel model(library, scheduler, clock);
    // Lets work already due run without moving the fake clock. The wait below then takes in the
    // model's first publication, so it cannot be mistaken for the answer to the first typed query.
    scheduler.advance(0);
    serveEventsUntil([&] { return model.resultsPublished() == 1; });
    const QStringList typed{u"p"_s, u"pi"_s, u"pip"_s, u"pipe"_s, u"pipel"_s, u"pipeline"_s, u"pipeline1"_s, u"pipeline17"_s,
                            u"pipeline17 g"_s, u"pipeline17 growth"_s};
    std::vector<double> times;
    std::vector<double> longer; // queries of three characters and more
    int at = 0;
    for (auto _ : state) {
        // Each round adds a space at the end, so no query repeats the one before.
        const QString query = typed[at % typed.size()] + QString(at / typed.size(), u' ');
        // With ten queries, rounds 0 to 9 run them bare and round 10 runs "p" with one space
        // added; the last round, 59, adds five spaces.
        ++at;
        model.setQuery(query);
        // Read after setQuery() and before the clock moves, so the wait below ends on a
        // publication that came after the typing delay ran out.
        const int before = model.resultsPublished();
        QElapsedTimer timer;
        timer.start();
        // Moves the fake clock past the typing delay at once, so the delay costs no real time
        // while the search and its publication are still timed.
        scheduler.advance(SearchModel::typingDelay);
        serveEventsUntil([&] { return model.resultsPublished() > before; });
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        // Trimmed so that the padding does not count: "pi" with four spaces is still a
        // two-character query. Eight of the ten queries qualify, which gives 48 of the 60 samples.
        if (query.trimmed().size() >= 3)
            longer.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["p95_ms"] = p95(times);
    state.counters["p95_3chars_ms"] = p95(longer);
}
BENCHMARK(typingToPublished)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// A plain list of 10,000 hits with the rows the grid's cards read.
class ManyHits final : public QAbstractListModel
{
public:
    // A valid parent has no rows, which keeps the list flat as Qt's model contract asks.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 10000; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        switch (role) {
        case HitListModel::IdentityRole:
            return u"deck#%1"_s.arg(index.row() + 1);
        case HitListModel::NumberRole:
            return index.row() + 1;
        case HitListModel::TitleRole:
            return u"Slide title %1"_s.arg(index.row() + 1);
        case HitListModel::DeckNameRole:
            return u"Quarterly review"_s;
        default:
            // The marker roles end here, so cards read an empty string for them and not an
            // undefined value.
            return QString();
        }
    }
    // QML delegates find model data by these names, so a name changed here must change in the card
    // that reads it too.
    QHash<int, QByteArray> roleNames() const override
    {
        return {{HitListModel::IdentityRole, "identity"}, {HitListModel::NumberRole, "number"},
                {HitListModel::TitleRole, "title"},       {HitListModel::DeckNameRole, "deckName"},
                {HitListModel::MarkerRole, "marker"},     {HitListModel::MarkerTipRole, "markerTip"}};
    }
};

void gridScroll(benchmark::State &state)
{
    application();
    FakeClock clock;
    FakeScheduler scheduler{clock};
    FakeSearchLibrary library;
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    library.thumbnailPicture = picture;
    SearchModel model(library, scheduler, clock);
    SearchViewModel view(model);
    ManyHits hits;
    QQuickView window;
    KitViews::prepare(*window.engine());
    // The engine takes ownership of the provider, which refers to library and model. Both are
    // declared before the window and therefore outlive its engine.
    window.engine()->addImageProvider(u"folivo"_s, new FolivoImages(library, model));
    window.resize(660, 600);
    window.setInitialProperties({{u"view"_s, QVariant::fromValue(&view)}, {u"hits"_s, QVariant::fromValue(&hits)}});
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(window.engine());
    // In the delegate, a bare `view` would mean the card's own property. The attached
    // GridView.view is the grid, and its .view is the SearchViewModel passed in. A width of 660
    // fits three 208-wide columns, and reuseItems recycles cards that scroll out.
    component.setData("import QtQuick\nimport Folivo\n"
                      "GridView { required property SearchViewModel view; required property var hits\n"
                      "  width: 660; height: 600; reuseItems: true; cellWidth: 208; cellHeight: 170; model: hits\n"
                      "  delegate: ResultCard { view: GridView.view.view; width: 192; height: 150 } }",
                      QUrl());
    auto *grid = qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{u"view"_s, QVariant::fromValue(&view)}, {u"hits"_s, QVariant::fromValue(&hits)}}));
    // The cast gives null when the QML fails to compile or create, and the component's error text
    // then becomes the reason for skipping.
    if (!grid) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    // Creating the item does not put it in a scene; it needs a visual parent in the window to be
    // drawn.
    grid->setParentItem(window.contentItem());
    window.show();
    serveEventsUntil([&] { return window.isExposed(); });
    std::vector<double> frames;
    int maxLive = 0;
    double y = 0;
    // The furthest scroll offset that still fills the 600-high view. It is about 566,000 here:
    // 3,334 rows of 170, less 600.
    const double end = grid->property("contentHeight").toDouble() - 600;
    for (auto _ : state) {
        // Moves half a row per frame, so a new row of three cards comes in on about every second
        // frame. A step past the end would go back to the top.
        y = y + 85 > end ? 0 : y + 85;
        QElapsedTimer timer;
        timer.start();
        grid->setProperty("contentY", y);
        window.grabWindow(); // lays out, makes the cards that came into view and draws the frame
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        frames.push_back(ms);
        state.SetIterationTime(ms / 1000);
        // Counted after the time is taken. childItems() includes hidden children, so cards that
        // are kept but not shown count as well.
        maxLive = std::max(maxLive, int(grid->property("contentItem").value<QQuickItem *>()->childItems().size()));
    }
    state.counters["p95_frame_ms"] = p95(frames);
    state.counters["max_frame_ms"] = *std::max_element(frames.begin(), frames.end());
    state.counters["live_cards"] = maxLive;
    // The caller owns what the component created, since a visual parent does not take ownership.
    // It goes while the view model, the hits and the engine it uses still exist.
    delete grid;
}
BENCHMARK(gridScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

void showToFocusedField(benchmark::State &state)
{
    application();
    FakeClock clock;
    FakeScheduler scheduler{clock};
    FakeSearchLibrary library;
    library.scheduler = &scheduler;
    library.setDecks({testDeck(u"/d/Plan.pdf"_s, {u"one"_s, u"two"_s})});
    FakeSettingsStore store;
    FakeKeyEvents keys;
    FakeWorkspace workspace;
    std::vector<double> first;
    std::vector<double> later;
    for (auto _ : state) {
        // A fresh controller per iteration makes its first show() a cold one again; the two that
        // follow reuse the same controller after a hide(). Ten iterations give 10 first and 20
        // later samples.
        SearchWindowController controller(library, store, scheduler, clock, keys, workspace);
        for (std::vector<double> *times : {&first, &later, &later}) {
            QElapsedTimer timer;
            timer.start();
            controller.show();
            serveEventsUntil([&] {
                // The window may still be null while the wait polls, so it is checked before its
                // focus item is asked for.
                const QQuickItem *focus = controller.window() ? controller.window()->activeFocusItem() : nullptr;
                return focus && focus->objectName() == u"searchField"_s;
            });
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            times->push_back(ms);
            state.SetIterationTime(ms / 1000);
            // Hidden after the sample is stored, so that the next show() starts from a hidden
            // window and hiding is not timed.
            controller.hide();
        }
    }
    state.counters["first_p95_ms"] = p95(first);
    state.counters["later_p95_ms"] = p95(later);
}
BENCHMARK(showToFocusedField)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
