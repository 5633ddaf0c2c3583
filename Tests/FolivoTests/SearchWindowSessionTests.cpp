// The suite's Folivo on a real X server, as a user meets it: decks LibreOffice made are indexed,
// Ctrl+Alt+S brings the search window up with the keyboard, the typed words find their slide,
// Ctrl+C puts it on the clipboard, Return opens its deck, Ctrl+R shows it in the file manager
// and Escape empties the field, then hides the window.
#include "Models.h"
#include "PdfDocument.h"
#include "QtPrinters.h"
#include "StoredDeck.h"
#include "TestDecks.h"
#include "TrayAppRun.h"
#include "X11Session.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A file manager on the test bus, on a connection of its own so the call crosses the bus: it
// records the items it is asked to show.
class RecordingFileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &) { shown << uris; }
};

bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    return X11Session::waitFor(done, ms);
}

void xdotool(const QStringList &arguments)
{
    X11Session::run(u"xdotool"_s, arguments);
}

void press(const QString &keys)
{
    xdotool({u"key"_s, keys});
}

class SearchWindowSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TrayAppRun::canRun({u"xdotool"_s, u"xclip"_s}))
            GTEST_SKIP() << "needs the X server of make test, xdotool and xclip";
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "needs the session bus of make test";
        const TestDecks::Paths made = TestDecks::ensure();
        if (!made.ok())
            GTEST_SKIP() << "LibreOffice is not installed";

        decks = home.filePath(u"Talks"_s);
        QDir().mkpath(decks);
        ASSERT_TRUE(QFile::copy(made.pptx, presentation()));
        ASSERT_TRUE(QFile::copy(made.pdf, handout()));

        // Folivo on and indexing started; no text is read in pictures, which this test does not
        // search.
        ASSERT_TRUE(TrayAppRun::writeSettings(home, u"org.quillo.quillo.json"_s, {{u"EnabledTools"_s, QJsonArray{u"folivo"_s}}}));
        write(u"config/quillo/org.quillo.folivo.json"_s,
              QJsonDocument(QJsonObject{{u"DidStart"_s, true}, {u"Folders"_s, QJsonArray{decks}}, {u"ReadImageText"_s, false}})
                  .toJson());

        // The desktop's opener, first in PATH, notes what it is asked to open.
        QDir().mkpath(home.filePath(u"bin"_s));
        write(u"bin/xdg-open"_s, u"#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n"_s.arg(home.filePath(u"opened"_s)).toUtf8());
        QFile(home.filePath(u"bin/xdg-open"_s)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        fileManagerBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"file-manager"_s);
        ASSERT_TRUE(fileManagerBus.registerObject(u"/org/freedesktop/FileManager1"_s, &fileManager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(fileManagerBus.registerService(u"org.freedesktop.FileManager1"_s));
    }
    void TearDown() override
    {
        TrayAppRun::killAll({&quillo});
        if (fileManagerBus.isConnected()) {
            fileManagerBus.unregisterService(u"org.freedesktop.FileManager1"_s);
            QDBusConnection::disconnectFromBus(u"file-manager"_s);
        }
    }

    QString presentation() const { return decks + u"/Review.pptx"_s; }
    QString handout() const { return decks + u"/Review.pdf"_s; }
    void write(const QString &relative, const QByteArray &bytes)
    {
        QFile file(home.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void start()
    {
        QProcessEnvironment env = TrayAppRun::environment(home);
        env.insert(u"PATH"_s, home.filePath(u"bin"_s) + u':' + env.value(u"PATH"_s));
        // This program draws with the software renderer; the suite draws as on a desktop.
        env.remove(u"QT_QUICK_BACKEND"_s);
        quillo.setProcessChannelMode(QProcess::ForwardedChannels);
        ASSERT_TRUE(TrayAppRun::start(quillo, QStringLiteral(QUILLO_EXECUTABLE), env));
    }

    // The deck's record once a pass has stored it.
    std::optional<DeckRecord> record(const QString &deck) const { return StoredDeck::record(home.filePath(u"data/Folivo/Decks"_s), deck); }
    bool settled(const QString &deck) const { return StoredDeck::settled(record(deck)); }

    // Ctrl+C until the slide on the clipboard is the one whose page has `text`. The window
    // searches 0.07 s after the last key and again when the index changes, so until then the
    // selection is a hit of the words before. Each try starts from a copy of the user's, so a
    // Ctrl+C that copies nothing is seen.
    bool copySlideWith(const QString &text)
    {
        return waitFor([&] {
            X11Session::xclipCopy("the user's copy");
            press(u"ctrl+c"_s);
            return waitFor([] { return X11Session::pastedTargets().contains(u"image/png"_s); }, 2000)
                && copiedPage().contains(text);
        }, 60000);
    }

    // The text of the one-page PDF on the clipboard; empty unless it is one page.
    QString copiedPage()
    {
        const QString path = home.filePath(u"copied.pdf"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(X11Session::paste(u"application/pdf"_s));
        file.close();
        const std::unique_ptr<PdfDocument> pdf = PdfDocument::open(path);
        if (!pdf || pdf->pageCount() != 1)
            return {};
        return pdf->text(0).text;
    }

    QStringList opened() const
    {
        QFile file(home.filePath(u"opened"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir home;
    QString decks;
    QProcess quillo;
    RecordingFileManager fileManager;
    QDBusConnection fileManagerBus{QString()};
};

TEST_F(SearchWindowSessionTest, FindsCopiesOpensAndRevealsASlideFromTheKeyboard)
{
    start();
    // The shortcut is taken when the tool starts, before its first pass.
    ASSERT_TRUE(waitFor([&] { return settled(presentation()) && settled(handout()); }, 240000)) << "the decks were not indexed";
    for (const QString &deck : {presentation(), handout()})
        ASSERT_EQ(record(deck)->quality, DeckQuality::full) << deck.toStdString() << ": " << record(deck)->note.value_or(QString()).toStdString();

    X11Session::FocusedWindow other;
    ASSERT_TRUE(waitFor([&] { return other.hasFocus(); }));
    press(u"ctrl+alt+s"_s);
    ASSERT_TRUE(waitFor([] { return X11Session::windowShown(u"Folivo"_s); })) << "no search window";
    ASSERT_TRUE(waitFor([] { return X11Session::focusedWindowName() == u"Folivo"_s; })) << "the window has no keyboard";

    // Both decks have the phrase on slide 4 only.
    xdotool({u"type"_s, u"left box"_s});
    ASSERT_TRUE(copySlideWith(u"Left box"_s)) << "slide 4 was not copied; last copied: " << copiedPage().toStdString();
    EXPECT_TRUE(copiedPage().contains(u"Grouped shapes"_s));
    EXPECT_EQ(QImage::fromData(X11Session::paste(u"image/png"_s), "PNG").width(), 1920);

    press(u"Return"_s);
    ASSERT_TRUE(waitFor([&] { return !opened().isEmpty(); })) << "xdg-open was not run";
    ASSERT_EQ(opened().size(), 1);
    const QString deck = QUrl(opened().constFirst()).toLocalFile();
    EXPECT_TRUE(deck == presentation() || deck == handout()) << deck.toStdString();

    press(u"ctrl+r"_s);
    ASSERT_TRUE(waitFor([&] { return !fileManager.shown.isEmpty(); })) << "the file manager was not asked";
    EXPECT_EQ(fileManager.shown, QStringList{QUrl::fromLocalFile(deck).toString(QUrl::FullyEncoded)});

    // Escape empties the field and keeps the window: the next words are searched alone.
    press(u"Escape"_s);
    xdotool({u"type"_s, u"whiteboard"_s});
    EXPECT_TRUE(copySlideWith(u"Whiteboard photo"_s)) << "the window lost the keyboard, or the field kept the old words";

    press(u"Escape"_s);
    press(u"Escape"_s);
    EXPECT_TRUE(waitFor([] { return !X11Session::windowShown(u"Folivo"_s); })) << "the window stayed";
    EXPECT_EQ(quillo.state(), QProcess::Running);
}

} // namespace

#include "SearchWindowSessionTests.moc"
