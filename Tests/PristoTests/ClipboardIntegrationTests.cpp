#include "ClipboardWatcher.h"
#include "FakeAppCatalog.h"
#include "FakeSettingsStore.h"
#include "PasteboardX11.h"
#include "QtPrinters.h"
#include "SystemClock.h"
#include "TimerScheduler.h"
#include "WorkspaceX11.h"
#include "X11Session.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace X11Session;

// Pristo's watcher on the real clipboard of the X server of `make test`: another program copies
// (xclip, or a copy of this program for copies with several types) while a window of a terminal
// is the active one, and what Pristo writes is read back the way other programs read it.
namespace {

const QByteArray terminalOutput = "  first line    \n  second line";
const QByteArray cleanedOutput = "first line\nsecond line";

class PristoOnTheClipboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb"_s || QStandardPaths::findExecutable(u"xclip"_s).isEmpty())
            GTEST_SKIP() << "needs the X server of make test and xclip";
        terminal = windows.window("xterm", "XTerm", 4321);
        windows.activate(terminal);
        watcher.start();
    }

    // A copy of this program takes the clipboard with all of `types` and serves it until it loses it.
    void copyWithTypes(const QList<std::pair<QString, QByteArray>> &types)
    {
        QStringList arguments{u"--copy"_s};
        for (const auto &[type, data] : types)
            arguments << type << QString::fromUtf8(data);
        const qint64 before = pasteboard.changeCount();
        QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
        ASSERT_TRUE(waitFor([&] { return pasteboard.changeCount() != before; }, 10000));
    }

    Windows windows;
    xcb_window_t terminal = 0;
    FakeAppCatalog catalog;
    WorkspaceX11 workspace{catalog};
    PasteboardX11 pasteboard{*QGuiApplication::clipboard()};
    FakeSettingsStore store;
    SystemClock clock;
    TimerScheduler scheduler;
    ClipboardWatcher watcher{pasteboard, workspace, store, clock, scheduler};
};

TEST_F(PristoOnTheClipboard, ATerminalCopyComesBackCleanedAndIsNotCleanedAgain)
{
    xclipCopy(terminalOutput);
    QElapsedTimer copied;
    copied.start();
    // Five polls a second: the clean is on the clipboard within 0.3 s of the copy.
    ASSERT_TRUE(waitFor([&] { return watcher.last().has_value(); }, 300)) << copied.elapsed() << " ms";
    EXPECT_EQ(watcher.last()->kind, ClipboardWatcher::CleanKind::Output);
    EXPECT_EQ(watcher.last()->appName, u"XTerm"_s);
    EXPECT_EQ(paste(), cleanedOutput);
    EXPECT_TRUE(pastedTargets().contains(ClipboardWatcher::markerType()));

    // Pristo's own write is no new copy.
    const qint64 written = pasteboard.changeCount();
    waitFor([] { return false; }, 600);
    EXPECT_EQ(pasteboard.changeCount(), written);
    EXPECT_EQ(watcher.cleanedToday(), 1);
    EXPECT_TRUE(watcher.canRestore());
}

TEST_F(PristoOnTheClipboard, ACopyMarkedByAPasswordManagerIsLeftAlone)
{
    copyWithTypes({{u"text/plain"_s, terminalOutput}, {u"x-kde-passwordManagerHint"_s, "secret"}});
    waitFor([] { return false; }, 600);
    EXPECT_FALSE(watcher.last());
    EXPECT_EQ(paste(), terminalOutput);
    EXPECT_TRUE(pastedTargets().contains(u"x-kde-passwordManagerHint"_s));
}

TEST_F(PristoOnTheClipboard, PutBackOriginalRestoresEveryTypeOfTheCopy)
{
    copyWithTypes({{u"text/plain"_s, terminalOutput}, {u"text/html"_s, "<pre>  first line</pre>"},
                   {u"application/x-test-note"_s, "kept"}});
    ASSERT_TRUE(waitFor([&] { return watcher.last().has_value(); }, 2000));
    EXPECT_EQ(paste(), cleanedOutput);
    EXPECT_FALSE(pastedTargets().contains(u"text/html"_s)) << "the clean is plain text alone";

    watcher.restoreOriginal();
    EXPECT_TRUE(watcher.last()->restored);
    EXPECT_EQ(paste(), terminalOutput);
    EXPECT_EQ(paste(u"text/html"_s), QByteArray("<pre>  first line</pre>"));
    EXPECT_EQ(paste(u"application/x-test-note"_s), QByteArray("kept"));
    EXPECT_TRUE(pastedTargets().contains(ClipboardWatcher::markerType()));

    // What was put back is not cleaned again.
    waitFor([] { return false; }, 600);
    EXPECT_EQ(paste(), terminalOutput);
    EXPECT_EQ(watcher.cleanedToday(), 1);
}

TEST_F(PristoOnTheClipboard, NothingIsPutBackOverANewerCopy)
{
    xclipCopy(terminalOutput);
    ASSERT_TRUE(waitFor([&] { return watcher.last().has_value(); }, 2000));
    xclipCopy("a newer copy", u"text/html"_s);
    ASSERT_TRUE(waitFor([&] { return !watcher.canRestore(); }, 2000));
    watcher.restoreOriginal();
    EXPECT_EQ(paste(u"text/html"_s), QByteArray("a newer copy"));
}

} // namespace

// Besides the tests, the other program: `--copy <type> <data>...` takes the clipboard with those
// types and serves it until another program takes it (or a minute has passed).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--copy") == 0) {
        auto *mime = new QMimeData;
        for (int i = 2; i + 1 < argc; i += 2) {
            const QString type = QString::fromLocal8Bit(argv[i]);
            const QByteArray data(argv[i + 1]);
            if (type == u"text/plain"_s)
                mime->setText(QString::fromUtf8(data));
            else
                mime->setData(type, data);
        }
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setMimeData(mime);
        QObject::connect(clipboard, &QClipboard::changed, &app, [&app](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                app.quit();
        });
        QTimer::singleShot(60000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
