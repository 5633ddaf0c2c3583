// Indexing as a user starts it, on a real X server with a tray: the stand-alone folivo on a fresh
// home shows its welcome, "Start Indexing" is clicked, and the panel counts the slides of the
// decks LibreOffice made; and folivo beside the suite on one store, a folder added in folivo's
// panel, each deck written once whichever program's pass comes next. What the panels show is
// read from the accessibility bus, and clicked with xdotool where it shows.
#include "AccessibleTree.h"
#include "Models.h"
#include "QtPrinters.h"
#include "StoredDeck.h"
#include "TestDecks.h"
#include "TrayAppRun.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

bool waitFor(const std::function<bool()> &done, int ms = 30000)
{
    return X11Session::waitFor(done, ms);
}

void xdotool(const QStringList &arguments)
{
    X11Session::run(u"xdotool"_s, arguments);
}

void clickAt(const QRect &where)
{
    xdotool({u"mousemove"_s, QString::number(where.center().x()), QString::number(where.center().y()), u"click"_s, u"1"_s});
}

class IndexingSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TrayAppRun::canRun({u"trayer"_s, u"xdotool"_s}))
            GTEST_SKIP() << "needs the X server of make test, trayer and xdotool";
        if (!accessibility.connected())
            GTEST_SKIP() << "needs the session bus of make test with the accessibility bus";
        made = TestDecks::ensure();
        if (!made.ok())
            GTEST_SKIP() << "LibreOffice is not installed";
        X11Session::startTray(tray);
        ASSERT_TRUE(tray.waitForStarted(10000));
        ASSERT_TRUE(waitFor([] { return X11Session::trayReady(); })) << "the tray did not start";
        // The first-launch hint marked as seen: it would take the keyboard.
        ASSERT_TRUE(TrayAppRun::writeSettings(home, u"org.quillo.folivo.app.json"_s));
    }
    void TearDown() override { TrayAppRun::killAll({&folivo, &quillo, &tray}); }

    void copyDeck(const QString &made, const QString &relative)
    {
        const QString target = home.filePath(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(made, target)) << target.toStdString();
    }

    void start(QProcess &process, const QString &program)
    {
        QProcessEnvironment env = TrayAppRun::environment(home);
        env.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        ASSERT_TRUE(TrayAppRun::start(process, program, env));
    }

    QString store() const { return home.filePath(u"data/Folivo/Decks"_s); }

    // The record of the deck at `relative` once a pass has stored it.
    std::optional<DeckRecord> record(const QString &relative) const { return StoredDeck::record(store(), home.filePath(relative)); }
    bool settled(const QString &deck) const { return StoredDeck::settled(record(deck)); }

    // Every stored record's bytes and time of writing, by its file.
    struct Written
    {
        QByteArray bytes;
        QDateTime modified;
        friend bool operator==(const Written &, const Written &) = default;
    };
    QMap<QString, Written> written() const
    {
        QMap<QString, Written> out;
        QDirIterator it(store(), {u"deck.json"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                out.insert(path, {file.readAll(), QFileInfo(path).lastModified()});
        }
        return out;
    }

    // The slides of these decks' records, as the panel counts them.
    int slidesOf(const QStringList &decks) const
    {
        int slides = 0;
        for (const QString &deck : decks)
            slides += int(record(deck)->slides.size());
        return slides;
    }

    // Waits until the program shows an object that `matches`, and gives its place.
    std::optional<QRect> shownPlace(const QProcess &process, const std::function<bool(const AccessibleTree::Node &)> &matches)
    {
        std::optional<AccessibleTree::Node> found;
        waitFor([&] { return (found = accessibility.find(process.processId(), matches)).has_value(); });
        return found ? std::optional<QRect>(found->extents) : std::nullopt;
    }
    static auto named(const QString &name, const QString &role = {})
    {
        return [=](const AccessibleTree::Node &node) { return node.name == name && (role.isEmpty() || node.role == role); };
    }
    bool shows(const QProcess &process, const QString &name) { return shownPlace(process, named(name)).has_value(); }
    // Clicks the control once it shows; whether it showed.
    bool click(const QProcess &process, const std::function<bool(const AccessibleTree::Node &)> &matches)
    {
        const std::optional<QRect> place = shownPlace(process, matches);
        if (place)
            clickAt(*place);
        return place.has_value();
    }
    bool click(const QProcess &process, const QString &name, const QString &role = {})
    {
        return click(process, named(name, role));
    }
    std::string screen(const QProcess &process) { return AccessibleTree::dump(accessibility.shown(process.processId())).toStdString(); }

    // The panel's counts: the slides in the locale's digits, then the deck line.
    bool countsShow(const QProcess &process, int slides, const QString &deckLine, int ms)
    {
        return waitFor([&] {
            const QList<AccessibleTree::Node> nodes = accessibility.shown(process.processId());
            const auto has = [&](const QString &name) {
                return std::any_of(nodes.cbegin(), nodes.cend(), [&](const auto &node) { return node.name == name; });
            };
            return has(QLocale().toString(slides)) && has(slides == 1 ? u"slide"_s : u"slides"_s) && has(deckLine);
        }, ms);
    }

    // Folivo's settings as the programs left them.
    QJsonObject folivoSettings() const
    {
        QFile file(home.filePath(u"config/quillo/org.quillo.folivo.json"_s));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    QTemporaryDir home;
    TestDecks::Paths made;
    AccessibleTree accessibility;
    QProcess tray;
    QProcess folivo;
    QProcess quillo;
};

TEST_F(IndexingSessionTest, StartIndexingOnAFreshHomeCountsTheDecksSlides)
{
    ASSERT_TRUE(TrayAppRun::writeSettings(home, u"org.quillo.folivo.json"_s, {{u"ReadImageText"_s, false}}));
    // The folders a fresh library reads.
    copyDeck(made.pptx, u"Documents/Review.pptx"_s);
    copyDeck(made.pdf, u"Desktop/Handout.pdf"_s);

    start(folivo, QStringLiteral(FOLIVO_EXECUTABLE));
    ASSERT_TRUE(TrayAppRun::openFromTray(u"folivo"_s, u"Folivo"_s, u"Folivo"_s)) << "the panel did not open";
    ASSERT_TRUE(click(folivo, u"Start Indexing"_s, u"push button"_s)) << "no welcome:\n" << screen(folivo);

    ASSERT_TRUE(waitFor([&] { return record(u"Documents/Review.pptx"_s) && record(u"Desktop/Handout.pdf"_s); }, 240000))
        << "the decks were not indexed";
    const int slides = slidesOf({u"Documents/Review.pptx"_s, u"Desktop/Handout.pdf"_s});
    ASSERT_GT(slides, 0);
    EXPECT_TRUE(countsShow(folivo, slides, u"in 2 decks: 1 PowerPoint, 1 PDF"_s, 60000)) << screen(folivo);
    EXPECT_EQ(folivoSettings()[u"DidStart"_s], QJsonValue(true));

    // The shortcut brings up the search window on the slides found.
    xdotool({u"key"_s, u"ctrl+alt+s"_s});
    EXPECT_TRUE(shows(folivo, u"Copy Slide"_s)) << screen(folivo);
}

TEST_F(IndexingSessionTest, SuiteAndAppOnOneStoreWriteEachDeckOnce)
{
    ASSERT_TRUE(TrayAppRun::writeSettings(home, u"org.quillo.quillo.json"_s, {{u"EnabledTools"_s, QJsonArray{u"folivo"_s}}}));
    ASSERT_TRUE(TrayAppRun::writeSettings(
        home, u"org.quillo.folivo.json"_s,
        {{u"DidStart"_s, true}, {u"Folders"_s, QJsonArray{u"~/Documents"_s}}, {u"ReadImageText"_s, false}}));
    copyDeck(made.pptx, u"Documents/Review.pptx"_s);
    copyDeck(made.pdf, u"Talks/Handout.pdf"_s);

    start(quillo, QStringLiteral(QUILLO_EXECUTABLE));
    ASSERT_TRUE(waitFor([&] { return settled(u"Documents/Review.pptx"_s); }, 240000)) << "the suite indexed nothing";
    const QMap<QString, Written> bySuite = written();

    // folivo counts what the suite stored; the folder is added in its panel, whose folder dialog
    // takes the typed path.
    start(folivo, QStringLiteral(FOLIVO_EXECUTABLE));
    ASSERT_TRUE(TrayAppRun::openFromTray(u"folivo"_s, u"Folivo"_s, u"Folivo"_s)) << "the panel did not open";
    EXPECT_TRUE(countsShow(folivo, slidesOf({u"Documents/Review.pptx"_s}), u"in 1 deck: 1 PowerPoint"_s, 30000))
        << screen(folivo);
    ASSERT_TRUE(click(folivo, u"Folivo settings"_s, u"push button"_s)) << screen(folivo);
    ASSERT_TRUE(click(folivo, u"Add Folder…"_s)) << screen(folivo);
    ASSERT_TRUE(click(folivo, u"Directory:"_s, u"text"_s)) << "no folder dialog:\n" << screen(folivo);
    xdotool({u"type"_s, home.filePath(u"Talks"_s)});
    xdotool({u"key"_s, u"Return"_s});
    ASSERT_TRUE(waitFor([&] { return !accessibility.find(folivo.processId(), u"Directory:"_s, u"text"_s); }))
        << "the folder dialog stayed:\n" << screen(folivo);
    EXPECT_EQ(folivoSettings()[u"Folders"_s], (QJsonArray{u"~/Documents"_s, u"~/Talks"_s}));
    ASSERT_TRUE(waitFor([&] { return settled(u"Talks/Handout.pdf"_s); }, 240000)) << "the added folder was not indexed";
    const QStringList both{u"Documents/Review.pptx"_s, u"Talks/Handout.pdf"_s};
    ASSERT_TRUE(TrayAppRun::openFromTray(u"folivo"_s, u"Folivo"_s, u"Folivo"_s)) << "the panel did not open again";
    ASSERT_TRUE(click(folivo, u"Done"_s, u"push button"_s)) << screen(folivo);
    EXPECT_TRUE(countsShow(folivo, slidesOf(both), u"in 2 decks: 1 PowerPoint, 1 PDF"_s, 60000)) << screen(folivo);
    EXPECT_EQ(written().value(bySuite.firstKey()), bySuite.first()) << "folivo wrote the suite's deck again";

    // A deck more for each program's next pass, which must leave the decks stored before alone.
    const auto passFindsDeckAndKeepsTheRest = [&](QProcess &program, const QString &deck, const QStringList &decks,
                                                  const QString &deckLine) {
        const QMap<QString, Written> before = written();
        ASSERT_TRUE(click(program, u"Check Now"_s, u"link"_s)) << screen(program);
        ASSERT_TRUE(waitFor([&] { return settled(deck); }, 240000)) << deck.toStdString() << " was not indexed";
        EXPECT_TRUE(countsShow(program, slidesOf(decks), deckLine, 60000)) << screen(program);
        const QMap<QString, Written> after = written();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString() << " was written again or dropped";
    };
    copyDeck(made.pptx, u"Talks/Extra.pptx"_s);
    ASSERT_TRUE(TrayAppRun::openFromTray(u"quillo"_s, u"Quillo"_s, u"Quillo"_s)) << "the suite's panel did not open";
    ASSERT_TRUE(click(quillo, [](const AccessibleTree::Node &node) {
        return node.role == u"push button"_s && node.name.startsWith(u"Folivo, "_s);
    })) << screen(quillo);
    passFindsDeckAndKeepsTheRest(quillo, u"Talks/Extra.pptx"_s, both + QStringList{u"Talks/Extra.pptx"_s},
                                 u"in 3 decks: 2 PowerPoint, 1 PDF"_s);

    copyDeck(made.pdf, u"Documents/Extra.pdf"_s);
    ASSERT_TRUE(TrayAppRun::openFromTray(u"folivo"_s, u"Folivo"_s, u"Folivo"_s)) << "folivo's panel did not open again";
    passFindsDeckAndKeepsTheRest(folivo, u"Documents/Extra.pdf"_s,
                                 both + QStringList{u"Talks/Extra.pptx"_s, u"Documents/Extra.pdf"_s},
                                 u"in 4 decks: 2 PowerPoint, 2 PDF"_s);

    // Once both have quit, every record loads as the library loads it, one for each deck.
    ASSERT_TRUE(TrayAppRun::end(folivo, SIGTERM));
    ASSERT_TRUE(TrayAppRun::end(quillo, SIGTERM));
    QStringList stored;
    for (const QString &entry : QDir(store()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(store() + u'/' + entry + u"/deck.json"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
        const std::optional<DeckRecord> loaded = DeckRecord::fromJsonBytes(file.readAll());
        ASSERT_TRUE(loaded) << entry.toStdString() << " does not load";
        EXPECT_EQ(loaded->id, entry);
        EXPECT_EQ(loaded->id, DeckRecord::idFor(loaded->path));
        EXPECT_FALSE(loaded->slides.empty()) << loaded->path.toStdString();
        stored << QDir(home.path()).relativeFilePath(loaded->path);
    }
    stored.sort();
    EXPECT_EQ(stored, (QStringList{u"Documents/Extra.pdf"_s, u"Documents/Review.pptx"_s, u"Talks/Extra.pptx"_s,
                                   u"Talks/Handout.pdf"_s}));
}

} // namespace
