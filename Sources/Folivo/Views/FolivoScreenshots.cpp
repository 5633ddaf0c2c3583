// Renders Folivo's search window and panel to PNG files without a display, light and dark:
//   folivo-screenshots <output folder>
// Search pages: results with the inspector and word marks, a search without results, and the
// three waiting states, over a library of sample decks made in memory. Panel pages: the welcome,
// the main view while scanning, indexing, reading pictures and idle, each blocker box, the
// partial decks opened, the settings and the rebuild confirmation, over libraries of sample
// decks written to a scratch home. Nothing of the user's is read or written. Exits non-zero when
// a page fails.
//   folivo-screenshots <output folder> --deck <folder> --find <words>
// Reads the decks of a folder of the user's choice as Folivo does (LibreOffice draws them, the
// pictures' text is read) and draws the preview of every slide the words are found on, marks
// and all, in two window sizes: how a real deck's marks sit on its words. Set QT_SCALE_FACTOR
// for a HiDPI screen.
#include "FakeKeyEvents.h"
#include "FakeSearchLibrary.h"
#include "FakeTextRecognizer.h"
#include "FolivoImages.h"
#include "FolivoPanelModel.h"
#include "FolivoTool.h"
#include "HotKey.h"
#include "InotifyFolderWatcher.h"
#include "JsonSettingsStore.h"
#include "KeynoteBridge.h"
#include "LoginItem.h"
#include "LoginItemSwitch.h"
#include "PageShots.h"
#include "Paths.h"
#include "Platform.h"
#include "OfficeBridge.h"
#include "Processes.h"
#include "QuilloAppContext.h"
#include "SearchModel.h"
#include "SearchViewModel.h"
#include "SettingsStore.h"
#include "SlideLibrary.h"
#include "SlideLibraryAdapter.h"
#include "SystemClock.h"
#include "TestDeck.h"
#include "TesseractTextRecognizer.h"
#include "TestPdf.h"
#include "TimerScheduler.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include "QuilloQmlPlugins.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QStringList titles{u"Quarterly review"_s, u"Revenue by region"_s, u"Hiring plan"_s, u"Roadmap"_s,
                         u"Customer stories"_s, u"Budget for next year"_s, u"Risks"_s, u"Questions"_s};

QFont titleFont(int width)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(8, width / 18));
    font.setBold(true);
    return font;
}

QString titleOf(const SlideRef &ref)
{
    return titles[int(ref.number - 1) % titles.size()];
}

// Where drawSlide sets a slide's title, as a share of the picture: the words' advance and their
// font's full height, as a PDF page's words are boxed. The preview's marks are laid there.
QRectF titleMark(const SlideRef &ref)
{
    const int w = 640;
    const double h = w * 9 / 16;
    const QFontMetricsF metrics(titleFont(w));
    return QRectF(0.08, w * 0.13 / h, metrics.horizontalAdvance(titleOf(ref)) / w, metrics.height() / h);
}

// A slide-like picture: a coloured band, the slide's title and a few lines of body.
QImage drawSlide(const SlideRef &ref, double width)
{
    const int w = int(width);
    QImage image(w, w * 9 / 16, QImage::Format_RGB32);
    const int hue = int(qHash(ref.deckID) % 360);
    image.fill(QColor::fromHsv(hue, 25, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, w, w * 0.09), QColor::fromHsv(hue, 140, 170));
    painter.setFont(titleFont(w));
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(QRectF(w * 0.08, w * 0.13, w * 0.84, w * 0.1), titleOf(ref));
    for (int line = 0; line < 4; ++line)
        painter.fillRect(QRectF(w * 0.08, w * (0.27 + line * 0.055), w * (0.7 - line * 0.09), w * 0.022),
                         QColor(150, 150, 150));
    return image;
}

// Whether every dot of the title's ink on the slide's picture lies under its mark: a mark
// placed above or beside its words, as a reader sees it, fails the program.
bool markCoversTitle(const SlideRef &ref, const QRectF &mark)
{
    const QImage picture = drawSlide(ref, 640);
    const QRect box = QRectF(mark.x() * picture.width(), mark.y() * picture.height(), mark.width() * picture.width(),
                             mark.height() * picture.height())
                          .toAlignedRect();
    // The title lies between the band at the top and the first line of body.
    const int top = int(picture.width() * 0.09) + 1;
    const int bottom = int(picture.width() * 0.27) - 1;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 110 && !box.contains(x, y)) {
                std::fprintf(stderr, "folivo-screenshots: the preview's mark (%d,%d %dx%d) misses the title's ink at %d,%d\n",
                             box.x(), box.y(), box.width(), box.height(), x, y);
                return false;
            }
        }
    }
    return true;
}

// A bridge whose app's presence the program sets, and whose folder walks and renders can be held
// on the library's worker, so a page shows the panel while a pass is under way.
class StagedBridge final : public KeynoteBridge
{
public:
    using Outcome = std::variant<Rendered, Failure>;

    StagedBridge(Processes &processes, const QString &work) : KeynoteBridge(processes, work)
    {
        installed = [this] {
            holdWalk.wait(true);
            return isInstalled.load();
        };
        running = [this] { return isRunning.load(); };
    }
    ~StagedBridge() override { release(); }

    void release()
    {
        holdWalk = false;
        holdWalk.notify_all();
        holdRender = false;
        holdRender.notify_all();
    }

    Outcome render(const QString &, const QString &, double) override
    {
        holdRender.wait(true);
        return outcome ? outcome() : Outcome{Failure{Failure::Kind::notInstalled, {}}};
    }
    std::optional<Failure> open(const QString &, int) override { return std::nullopt; }
    void finishedBatch() override { ownsKeynote = false; }

    std::atomic<bool> isInstalled{false};
    std::atomic<bool> isRunning{false};
    std::atomic<bool> holdWalk{false};
    std::atomic<bool> holdRender{false};
    std::function<Outcome()> outcome;
};

// The services Folivo's panel and library use, real except for the picture reader (which keeps the
// pictures it is given unread, so reading them stays under way) and the keyboard (which takes every
// shortcut, as a session's does with the shortcut free).
std::unique_ptr<Platform> makePanelPlatform(const QString &configHome)
{
    Platform::Services services;
    services.clock = std::make_unique<SystemClock>();
    services.scheduler = std::make_unique<TimerScheduler>();
    services.paths = std::make_unique<XdgPaths>();
    services.settings = std::make_unique<JsonSettingsStores>(configHome + u"/quillo"_s);
    services.folderWatcher = std::make_unique<InotifyFolderWatcher>();
    services.textRecognizer = std::make_unique<FakeTextRecognizer>();
    services.keyEvents = std::make_unique<FakeKeyEvents>();
    services.processes = std::make_unique<PosixProcesses>();
    return std::make_unique<Platform>(std::move(services));
}

void writePptx(const QString &path, const QStringList &slideTitles)
{
    std::vector<TestSlide> slides;
    for (int i = 0; i < slideTitles.size(); ++i)
        slides.push_back({u"slide%1.xml"_s.arg(i + 1), testShape(u"title"_s, {slideTitles[i]}), {}, {}});
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(TestZip::write(testDeckEntries(slides)));
}

void writePdfDeck(const QString &path, int pages)
{
    std::vector<std::vector<PdfLine>> content;
    for (int i = 0; i < pages; ++i)
        content.push_back({{40, titles[i % titles.size()]}, {20, u"Notes for the quarter, page %1"_s.arg(i + 1)}});
    writePdf(path, content);
}

// One library for one page: its own support folder, settings and bridge, over a folder of decks
// in the scratch home.
struct StagedLibrary
{
    StagedLibrary(Platform &platform, const QString &name, const QString &folder, bool started, bool pictureText)
        : defaults(platform.openSettings(u"org.quillo.folivo.screenshots-"_s + name))
        , prefs(platform.openSettings(u"org.quillo.folivo.screenshots-prefs-"_s + name))
        , bridge(std::make_shared<StagedBridge>(platform.processes(),
                                                platform.paths().dataHome() + u"/folivo-"_s + name + u"/Work"_s))
    {
        defaults->setValue(SlideLibrary::foldersKey, QJsonArray{folder});
        defaults->setValue(SlideLibrary::didStartKey, started);
        defaults->setValue(SlideLibrary::readImageTextKey, pictureText);
        library = std::make_unique<SlideLibrary>(platform.paths().dataHome() + u"/folivo-"_s + name, *defaults, bridge,
                                                 platform);
        hotKey = std::make_unique<HotKey>(platform.keyEvents(), *prefs, platform.scheduler());
        hotKey->registerKey();
        model = std::make_unique<FolivoPanelModel>(*library, *hotKey, *prefs, platform);
    }
    ~StagedLibrary()
    {
        bridge->release();
        model.reset();
        library.reset();
    }

    // Starts the library and asks for a pass; whether `reached` held before the deadline.
    bool pass(const std::function<bool(const SlideLibrary &)> &reached)
    {
        library->start();
        library->scheduleRefresh(0);
        if (PageShots::serveUntil([&] { return reached(*library); }, 30000))
            return true;
        std::fprintf(stderr, "folivo-screenshots: a library did not reach its page's state\n");
        return false;
    }

    std::unique_ptr<SettingsStore> defaults;
    std::unique_ptr<SettingsStore> prefs;
    std::shared_ptr<StagedBridge> bridge;
    std::unique_ptr<SlideLibrary> library;
    std::unique_ptr<HotKey> hotKey;
    std::unique_ptr<FolivoPanelModel> model;
};

bool isIdle(const SlideLibrary &library)
{
    return !library.running() && library.activity().kind == SlideLibrary::Activity::Kind::idle && library.lastScan();
}

bool is(const SlideLibrary &library, SlideLibrary::Activity::Kind kind)
{
    return library.activity().kind == kind;
}

// Folivo's panel pages, light and dark, over libraries made in the scratch home.
bool drawPanelPages(const QString &out, const QTemporaryDir &scratch)
{
    const auto platform = makePanelPlatform(scratch.filePath(u"config"_s));
    const QString home = platform->paths().userFolder(Paths::UserFolder::Home);
    const auto folder = [&](const QString &name) {
        QDir().mkpath(home + u'/' + name);
        return home + u'/' + name;
    };

    // Finished decks and nine read from their text alone, LibreOffice missing.
    const QString documents = folder(u"Documents/Decks"_s);
    const QStringList pdfs{u"Quarterly review.pdf"_s, u"Sales kickoff.pdf"_s, u"Board meeting.pdf"_s};
    for (int i = 0; i < pdfs.size(); ++i)
        writePdfDeck(documents + u'/' + pdfs[i], 6 + 2 * i);
    const QStringList partial{u"All hands.pptx"_s,     u"Budget 2027.pptx"_s,   u"Customer stories.pptx"_s,
                              u"Hiring plan.pptx"_s,   u"Launch checklist.pptx"_s, u"Offsite.pptx"_s,
                              u"Product roadmap.pptx"_s, u"Risks and mitigations.pptx"_s, u"Town hall.pptx"_s};
    for (const QString &name : partial)
        writePptx(documents + u'/' + name, {u"Agenda"_s, name.chopped(5), u"Questions"_s});
    // Decks LibreOffice is asked to draw.
    const QString talks = folder(u"Talks"_s);
    writePptx(talks + u"/Q3 planning.pptx"_s, {u"Q3 planning"_s, u"Goals"_s});
    writePptx(talks + u"/Design review.pptx"_s, {u"Design review"_s});
    writePptx(talks + u"/Partner update.pptx"_s, {u"Partner update"_s});
    // Decks whose pictures are read.
    const QString pictures = folder(u"Pictures decks"_s);
    for (int i = 0; i < 4; ++i)
        writePdfDeck(pictures + u"/Workshop %1.pdf"_s.arg(i + 1), 5);

    using Kind = SlideLibrary::Activity::Kind;
    using Failure = KeynoteBridge::Failure;
    bool ready = true;

    StagedLibrary welcome(*platform, u"welcome"_s, u"~/Documents/Decks"_s, false, false);

    StagedLibrary idle(*platform, u"idle"_s, u"~/Documents/Decks"_s, true, false);
    ready &= idle.pass(isIdle);

    StagedLibrary scanning(*platform, u"scanning"_s, u"~/Documents/Decks"_s, true, false);
    scanning.bridge->holdWalk = true;
    ready &= scanning.pass([](const SlideLibrary &l) { return is(l, Kind::scanning); });

    StagedLibrary indexing(*platform, u"indexing"_s, u"~/Talks"_s, true, false);
    indexing.bridge->isInstalled = true;
    indexing.bridge->holdRender = true;
    ready &= indexing.pass([](const SlideLibrary &l) { return is(l, Kind::indexing) && !l.activity().current.isEmpty(); });

    StagedLibrary reading(*platform, u"reading"_s, u"~/Pictures decks"_s, true, true);
    ready &= reading.pass([](const SlideLibrary &l) { return is(l, Kind::readingImages); });

    StagedLibrary open(*platform, u"open"_s, u"~/Talks"_s, true, false);
    open.bridge->isInstalled = true;
    open.bridge->isRunning = true;
    ready &= open.pass([](const SlideLibrary &l) { return isIdle(l) && l.blocker().kind == SlideLibrary::Blocker::Kind::keynoteOpen; });

    StagedLibrary stuck(*platform, u"stuck"_s, u"~/Talks"_s, true, false);
    stuck.bridge->isInstalled = true;
    stuck.bridge->outcome = [bridge = stuck.bridge.get()] {
        // The user opened LibreOffice meanwhile, and the deck timed out in it.
        bridge->isRunning = true;
        return StagedBridge::Outcome{Failure{Failure::Kind::timedOut, {}}};
    };
    ready &= stuck.pass([](const SlideLibrary &l) { return isIdle(l) && l.blocker().kind == SlideLibrary::Blocker::Kind::keynoteStuck; });

    StagedLibrary denied(*platform, u"denied"_s, u"~/Talks"_s, true, false);
    denied.bridge->isInstalled = true;
    denied.bridge->outcome = [] { return StagedBridge::Outcome{Failure{Failure::Kind::notAuthorized, {}}}; };
    ready &= denied.pass([](const SlideLibrary &l) { return isIdle(l) && l.blocker().kind == SlideLibrary::Blocker::Kind::notAuthorized; });

    if (!ready)
        return false;

    XdgAutostartLoginItem loginItem(scratch.filePath(u"config"_s), u"org.quillo.folivo.app"_s, u"Folivo"_s,
                                    QCoreApplication::applicationFilePath());
    LoginItemSwitch loginSwitch(loginItem, u"Folivo"_s);
    QuilloAppContext context(FolivoTool::descriptor().app, &loginSwitch);

    const QUrl panelWindow(u"qrc:/qt/qml/Folivo/qml/FolivoPanelWindow.qml"_s);
    return PageShots::forEachScheme(out, [&](const PageShots::Scheme &scheme) {
        const auto page = [&](StagedLibrary &staged, const QString &name, bool settings = false,
                              const std::function<bool(QQuickView &)> &shown = {}) {
            return PageShots::renderPanel(scheme, panelWindow,
                                          {{u"panel"_s, QVariant::fromValue(staged.model.get())},
                                           {u"quilloApp"_s, QVariant::fromValue(&context)}},
                                          u"folivo-panel-"_s + name, settings, shown);
        };
        const auto find = [](QQuickView &view, const char *name) {
            return view.rootObject()->findChild<QObject *>(QLatin1String(name));
        };
        bool drawn = page(welcome, u"welcome"_s);
        drawn &= page(scanning, u"scanning"_s);
        drawn &= page(indexing, u"indexing"_s);
        drawn &= page(reading, u"reading-pictures"_s);
        drawn &= page(idle, u"idle"_s);
        drawn &= page(open, u"blocker-app-open"_s);
        drawn &= page(stuck, u"blocker-app-stuck"_s);
        drawn &= page(denied, u"blocker-not-allowed"_s);
        drawn &= page(idle, u"partial-decks"_s, false, [&](QQuickView &view) {
            QObject *row = find(view, "partialDecksRow");
            if (row)
                row->setProperty("expanded", true);
            return row != nullptr;
        });
        drawn &= page(idle, u"settings"_s, true, [&](QQuickView &) {
            // The store's size is measured on a worker.
            return PageShots::serveUntil([&] { return !idle.model->indexSize().isEmpty(); }, 10000);
        });
        drawn &= page(idle, u"rebuild"_s, true, [&](QQuickView &view) {
            QObject *confirmation = find(view, "rebuildConfirmation");
            if (confirmation)
                QMetaObject::invokeMethod(confirmation, "open");
            return confirmation && PageShots::serveUntil([&] { return confirmation->property("opened").toBool(); }, 10000);
        });
        return drawn;
    });
}

// The previews of a real folder of decks, read whole: every slide the words are found on.
bool drawDeckPreviews(const QString &out, const QString &folder, const QString &words, const QTemporaryDir &scratch)
{
    Platform::Services services;
    services.clock = std::make_unique<SystemClock>();
    services.scheduler = std::make_unique<TimerScheduler>();
    services.paths = std::make_unique<XdgPaths>();
    services.settings = std::make_unique<JsonSettingsStores>(scratch.filePath(u"config/quillo"_s));
    services.folderWatcher = std::make_unique<InotifyFolderWatcher>();
    services.textRecognizer = std::make_unique<TesseractTextRecognizer>();
    services.keyEvents = std::make_unique<FakeKeyEvents>();
    services.processes = std::make_unique<PosixProcesses>();
    Platform platform(std::move(services));
    const QString support = platform.paths().dataHome() + u"/folivo-decks"_s;
    const auto defaults = platform.openSettings(u"org.quillo.folivo.screenshots-decks"_s);
    defaults->setValue(SlideLibrary::foldersKey, QJsonArray{QFileInfo(folder).absoluteFilePath()});
    defaults->setValue(SlideLibrary::didStartKey, true);
    defaults->setValue(SlideLibrary::readImageTextKey, true);
    SlideLibrary library(support, *defaults, OfficeBridge::make(platform.processes(), support + u"/Work"_s), platform);
    library.start();
    library.scheduleRefresh(0);
    if (!PageShots::serveUntil([&] { return isIdle(library) && !library.decks().isEmpty(); }, 600000)) {
        std::fprintf(stderr, "folivo-screenshots: the decks were not read\n");
        return false;
    }
    SlideLibraryAdapter adapter(library);
    SearchModel model(adapter, platform.scheduler(), platform.clock());
    SearchViewModel view(model);
    model.setQuery(words);
    model.schedule(0);
    if (!PageShots::serveUntil([&] { return model.resultsPublished() > 0; }, 10000) || model.hits().empty()) {
        std::fprintf(stderr, "folivo-screenshots: no slide holds \"%s\"\n", qPrintable(words));
        return false;
    }
    const std::vector<SearchHit> hits = model.hits();
    return PageShots::forEachScheme(out, [&](const PageShots::Scheme &scheme) {
        scheme.engine.addImageProvider(u"folivo"_s, new FolivoImages(adapter, model));
        bool drawn = true;
        for (size_t i = 0; i < hits.size(); ++i) {
            const SearchHit &hit = hits[i];
            model.setSelection(hit.ref);
            model.preview(hit.ref);
            PageShots::serveUntil([&] { return bool(model.cachedPreview(hit.ref)); }, 30000);
            for (const QSize size : {QSize(1000, 640), QSize(1366, 768)}) {
                QQuickView window(&scheme.engine, nullptr);
                window.resize(size);
                if (!PageShots::load(window, QUrl(u"qrc:/qt/qml/Folivo/qml/SearchView.qml"_s),
                                     {{u"view"_s, QVariant::fromValue(&view)}, {u"width"_s, size.width()}, {u"height"_s, size.height()}}))
                    return false;
                window.show();
                PageShots::serveUntil([] { return false; }, 400);
                drawn &= PageShots::render(window, scheme.file(u"folivo-deck-hit%1-slide%2-%3"_s.arg(i + 1).arg(hit.ref.number).arg(size.width())));
            }
        }
        return drawn;
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir scratch;
    PageShots::prepare(scratch, true);
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Folivo"_s);
    const QString out = PageShots::outputFolder(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (const qsizetype deck = arguments.indexOf(u"--deck"_s), find = arguments.indexOf(u"--find"_s);
        deck > 0 && find > 0 && deck + 1 < arguments.size() && find + 1 < arguments.size())
        return drawDeckPreviews(out, arguments[deck + 1], arguments[find + 1], scratch) ? 0 : 1;

    SystemClock clock;
    TimerScheduler scheduler;
    FakeSearchLibrary library;
    library.thumbnailFor = [](const SlideRef &ref) { return drawSlide(ref, 640); };
    library.pageFor = drawSlide;
    // The results page selects the second slide of the first deck, whose title is the search.
    const SlideRef marked{DeckRecord::idFor(u"/home/user/Documents/"_s + u"Quarterly review.pptx"_s), 2};
    library.marks = {titleMark(marked)};
    if (!markCoversTitle(marked, library.marks.first()))
        return 1;
    std::vector<DeckRecord> decks;
    const QStringList names{u"Quarterly review.pptx"_s, u"Board meeting.key"_s, u"Sales kickoff.pdf"_s,
                            u"Product roadmap.pptx"_s, u"All hands.key"_s};
    for (int i = 0; i < names.size(); ++i) {
        DeckRecord deck = testDeck(u"/home/user/Documents/"_s + names[i], titles, i + 1);
        // Notes long enough that the inspector scrolls, as a real deck's often do.
        deck.slides[1].notes = u"Revenue grew in every region; the review covers the numbers by quarter. "
                               u"Start with the North, which carried the year: two new partners and a price change in "
                               u"March. Then the South, flat until the autumn launch. East and West follow the plan. "
                               u"Close with the risks: hiring in the South, the exchange rate, and the second warehouse "
                               u"opening late. Leave ten minutes for questions; the board will ask about the margin, "
                               u"so keep the appendix slide with the margin by region ready."_s;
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
        scheme.engine.addImageProvider(u"folivo"_s, new FolivoImages(library, model));
        const auto page = [&](const QString &name, const std::function<void()> &setUp) {
            setUp();
            const int before = model.resultsPublished();
            model.schedule(0);
            if (!PageShots::serveUntil([&] { return model.resultsPublished() > before; }, 10000))
                return false;
            if (const auto selection = model.selection())
                model.preview(*selection);
            PageShots::serveUntil([&] { return !model.selection() || model.cachedPreview(*model.selection()); }, 5000);
            QQuickView window(&scheme.engine, nullptr);
            window.resize(1000, 640);
            if (!PageShots::load(window, QUrl(u"qrc:/qt/qml/Folivo/qml/SearchView.qml"_s),
                                 {{u"view"_s, QVariant::fromValue(&view)}}))
                return false;
            window.show();
            // Pictures load on workers.
            PageShots::serveUntil([] { return false; }, 400);
            return PageShots::render(window, scheme.file(u"folivo-"_s + name));
        };
        bool drawn = page(u"results"_s, [&] {
            library.set(library.isStarted, true);
            library.set(library.currentActivity, LibraryActivity::idle());
            model.setQuery(u"revenue by region"_s);
            model.setSelection(marked);
        });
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
        library.setDecks(decks);
        return drawn;
    });
    const bool panelOk = drawPanelPages(out, scratch);
    return ok && panelOk ? 0 : 1;
}
