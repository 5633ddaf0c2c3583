/*
 * Runs the desktop code for the front app, running programs, the file manager, the clipboard,
 * sound settings and default apps against real windows, processes and bus names. The fixture skips
 * its tests without an X session, while the plain tests at the end need just temporary folders.
 * Desktop entries are written into a temporary folder that the catalog reads, so each test decides
 * which apps are installed. Answers from the bus and the clipboard arrive later, so tests wait for
 * them with waitFor. main picks the Qt platform before any test runs and doubles as the helper
 * process that owns a bus name.
 */
#include "FakeAppCatalog.h"
#include "FileManager.h"
#include "PasteboardX11.h"
#include "QtPrinters.h"
#include "WorkspaceX11.h"
#include "X11Session.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace X11Session;

// The desktop backends on the X server and session bus of `make test`: windows of the test's own
// stand in for other apps (the test plays the window manager that names the active one), xclip is
// the other program on the clipboard, and a copy of this program owns a bus name.
namespace {

bool hasSession()
{
    // DISPLAY alone is not enough: the clipboard and windows need Qt to be running on xcb too.
    return !qEnvironmentVariableIsEmpty("DISPLAY") && QGuiApplication::platformName() == u"xcb"_s;
}

// Writes a desktop entry whose file name without the suffix is the app's id. The body holds whole
// key lines, each with its line break.
void writeEntry(const QString &folder, const QString &id, const QByteArray &body)
{
    QDir().mkpath(folder);
    QFile file(folder + u'/' + id + u".desktop"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\n" + body);
}

class DesktopBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test's body from running at all.
        if (!hasSession())
            GTEST_SKIP() << "needs the X server and session bus of make test";
        catalog.folders = {applications.path()};
    }

    QTemporaryDir applications;
    FakeAppCatalog catalog;
};

// --- The front app -----------------------------------------------------------------------------

TEST_F(DesktopBackendTest, NamesTheActiveWindowsApp)
{
    writeEntry(applications.path(), u"org.gnome.Terminal"_s, "Name=Terminal\n");
    writeEntry(applications.path(), u"code"_s, "Name=Visual Studio Code\nStartupWMClass=Code\n");
    WorkspaceX11 workspace(catalog);
    ASSERT_EQ(workspace.unavailableReason(), QString());
    Windows windows;
    EXPECT_EQ(workspace.frontApp(), FrontApp()) << "no window is active";

    // A GTK app says which desktop entry it is.
    const xcb_window_t gtk = windows.window("gnome-terminal-server", "Gnome-terminal", 101);
    // The window's class, Gnome-terminal, matches no entry here, so the id must come from this
    // property. The number given to each window is the process id expected back.
    windows.setUtf8(gtk, "_GTK_APPLICATION_ID", "org.gnome.Terminal");
    windows.activate(gtk);
    EXPECT_EQ(workspace.frontApp(), (FrontApp{u"org.gnome.Terminal"_s, u"Terminal"_s, 101}));

    // A KDE app names its entry's file.
    const xcb_window_t kde = windows.window("konsole", "konsole", 102);
    windows.setUtf8(kde, "_KDE_NET_WM_DESKTOP_FILE", "org.kde.konsole");
    windows.activate(kde);
    // No entry of that name was written. The id still comes from the property, while the shown
    // name falls back to the window's class.
    EXPECT_EQ(workspace.frontApp(), (FrontApp{u"org.kde.konsole"_s, u"konsole"_s, 102}));

    // Others are found by the StartupWMClass of their entry, or go by their WM_CLASS.
    const xcb_window_t electron = windows.window("code", "Code", 103);
    windows.activate(electron);
    // The class Code leads to the entry through StartupWMClass, so the id is the entry's file name
    // and not the class.
    EXPECT_EQ(workspace.frontApp(), (FrontApp{u"code"_s, u"Visual Studio Code"_s, 103}));
    const xcb_window_t xterm = windows.window("xterm", "XTerm", 104);
    windows.activate(xterm);
    EXPECT_EQ(workspace.frontApp(), (FrontApp{u"XTerm"_s, u"XTerm"_s, 104}));

    // An entry installed while running is found at once.
    writeEntry(applications.path(), u"xterm"_s, "Name=XTerm Deluxe\n");
    // The same window is still active and nothing was announced, so the catalog must be looked up
    // anew for this answer.
    EXPECT_EQ(workspace.frontApp(), (FrontApp{u"xterm"_s, u"XTerm Deluxe"_s, 104}));
}

// --- Running applications ----------------------------------------------------------------------

class OwnerOfAName
{
public:
    OwnerOfAName(const QString &name, bool ignoresTerminate)
    {
        QStringList arguments{u"--own-bus-name"_s, name};
        if (ignoresTerminate)
            arguments << u"--ignore-term"_s;
        m_process.start(QCoreApplication::applicationFilePath(), arguments);
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Returns once the name is on the bus, so a test can look for it straight away; gives up
        // after 10 s.
        waitFor([&] { return bus.interface()->isServiceRegistered(name).value(); }, 10000);
    }
    ~OwnerOfAName()
    {
        // Kill also ends a helper that ignores SIGTERM, and the wait collects the process before
        // the name is used again.
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

TEST_F(DesktopBackendTest, FindsARunningCopyByItsBusNameAndEndsIt)
{
    WorkspaceX11 workspace(catalog);
    EXPECT_TRUE(workspace.runningApplications(u"org.quillo.nothing"_s).empty());

    OwnerOfAName polite(u"org.quillo.polite"_s, false);
    auto found = workspace.runningApplications(u"org.quillo.polite"_s);
    ASSERT_EQ(found.size(), 1u);
    // Compared before terminate, because QProcess reports 0 as the id once its process has ended.
    EXPECT_EQ(found[0]->pid(), polite.pid());
    EXPECT_FALSE(found[0]->isTerminated());
    found[0]->terminate();
    EXPECT_TRUE(waitFor([&] { return found[0]->isTerminated(); }));

    OwnerOfAName stubborn(u"org.quillo.stubborn"_s, true);
    found = workspace.runningApplications(u"org.quillo.stubborn"_s);
    ASSERT_EQ(found.size(), 1u);
    found[0]->terminate();
    // A short limit, since this wait is expected to run out in full.
    EXPECT_FALSE(waitFor([&] { return found[0]->isTerminated(); }, 500)) << "it ignores the polite request";
    found[0]->forceTerminate();
    EXPECT_TRUE(waitFor([&] { return found[0]->isTerminated(); }));
}

// The same answers without waiting for the bus: they come on the event loop, after the call.
TEST_F(DesktopBackendTest, FindsARunningCopyWithoutWaitingForTheBus)
{
    WorkspaceX11 workspace(catalog);
    QObject context;
    // Makes the later answer look like a direct one: it checks that nothing came inside the call,
    // then waits. If no answer comes, the check fails and the list is empty.
    const auto find = [&](const QString &appId) {
        std::optional<std::vector<std::shared_ptr<RunningProcess>>> answer;
        workspace.findRunningApplications(appId, &context, [&](auto found) { answer = std::move(found); });
        EXPECT_FALSE(answer) << "answered inside the call";
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
        return answer.value_or(std::vector<std::shared_ptr<RunningProcess>>());
    };
    EXPECT_TRUE(find(u"org.quillo.nothing"_s).empty());

    OwnerOfAName polite(u"org.quillo.polite"_s, false);
    const auto found = find(u"org.quillo.polite"_s);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->pid(), polite.pid());
    found[0]->terminate();
    EXPECT_TRUE(waitFor([&] { return found[0]->isTerminated(); }));

    // A context gone before the answer hears nothing.
    OwnerOfAName other(u"org.quillo.other"_s, false);
    bool heard = false;
    {
        // The context dies at the end of this block, before the event loop has had a chance to
        // deliver the answer.
        QObject gone;
        workspace.findRunningApplications(u"org.quillo.other"_s, &gone, [&](auto) { heard = true; });
    }
    // Asking again for the same name keeps the loop turning until a later request is answered,
    // which gives the earlier one time to show up if it were still delivered.
    EXPECT_TRUE(find(u"org.quillo.other"_s).size() == 1u);
    EXPECT_FALSE(heard);
}

TEST_F(DesktopBackendTest, RevealNeedsAFileManagerOnTheBus)
{
    WorkspaceX11 workspace(catalog);
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    const QString service = u"org.freedesktop.FileManager1"_s;
    // A name that is merely activatable counts too, because the bus would start its owner on the
    // first call.
    if (bus->isServiceRegistered(service).value() || bus->activatableServiceNames().value().contains(service))
        GTEST_SKIP() << "a file manager can be reached on this bus";
    // The bus itself says no one is there, and nothing waited for it to say so.
    std::optional<bool> shown;
    QObject context;
    workspace.askToReveal({applications.path()}, &context, [&](bool answer) { shown = answer; });
    EXPECT_FALSE(shown.has_value());
    EXPECT_TRUE(waitFor([&] { return shown.has_value(); }));
    EXPECT_EQ(shown, false);
}

// A file manager on the test bus, on a connection of its own so calls cross the bus: it records
// the items it is asked to show, or refuses them.
class RecordingFileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    bool refuse = false;
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &)
    {
        if (refuse) {
            // Needs the QDBusContext base, which knows the call being served. The caller receives
            // an error in place of the usual empty reply.
            sendErrorReply(QDBusError::AccessDenied, u"not now"_s);
            return;
        }
        shown << uris;
    }
};

TEST_F(DesktopBackendTest, RevealAsksTheFileManagerWithoutWaitingAndHearsItRefuse)
{
    QDBusConnection own = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"file-manager"_s);
    RecordingFileManager manager;
    // The object goes up before the name, so whoever sees the name on the bus finds something to
    // call.
    ASSERT_TRUE(own.registerObject(u"/org/freedesktop/FileManager1"_s, &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(own.registerService(u"org.freedesktop.FileManager1"_s));

    WorkspaceX11 workspace(catalog);
    const QString item = applications.filePath(u"a b.txt"_s);
    std::optional<bool> shown;
    QObject context;
    workspace.askToReveal({item}, &context, [&](bool answer) { shown = answer; });
    EXPECT_TRUE(waitFor([&] { return shown.has_value(); }));
    EXPECT_EQ(shown, true);
    // Items travel as file URIs, so the space in "a b.txt" arrives as %20.
    EXPECT_EQ(manager.shown, QStringList{u"file://"_s + applications.path() + u"/a%20b.txt"_s});

    manager.refuse = true;
    bool refused = false;
    // The return value says that the request went out. The refusal comes later, through the
    // callback.
    EXPECT_TRUE(FileManager::showItems({item}, [&] { refused = true; }));
    EXPECT_TRUE(waitFor([&] { return refused; }));

    // Gives the name back, since RevealNeedsAFileManagerOnTheBus skips itself when it finds an
    // owner.
    own.unregisterService(u"org.freedesktop.FileManager1"_s);
    QDBusConnection::disconnectFromBus(u"file-manager"_s);
}

// --- The clipboard -----------------------------------------------------------------------------

TEST_F(DesktopBackendTest, ReadsAnotherProgramsCopy)
{
    PasteboardX11 pasteboard(*QGuiApplication::clipboard());
    qint64 count = pasteboard.changeCount();
    QList<qint64> announced; // the counter at each announcement
    // The returned watch must be kept: announcements last as long as it lives.
    const auto watch = pasteboard.watchChanges([&] { announced << pasteboard.changeCount(); });
    ASSERT_TRUE(watch) << "the X11 clipboard announces its changes, so readers need not poll";

    xclipCopy("from xclip \xE2\x9C\x93");
    ASSERT_TRUE(waitFor([&] { return pasteboard.changeCount() != count; }));
    // The list holds the counter as read inside the callback. A callback run before the counter
    // moved would have stored the old number, and a second one would make the list longer.
    EXPECT_EQ(announced, QList<qint64>{pasteboard.changeCount()}) << "announced once, after the counter moved";
    EXPECT_EQ(pasteboard.types(), QStringList{Pasteboard::plainText}) << "protocol targets are not listed";
    EXPECT_EQ(pasteboard.text(), u"from xclip \u2713"_s);

    count = pasteboard.changeCount();
    xclipCopy("<b>bold</b>", u"text/html"_s);
    ASSERT_TRUE(waitFor([&] { return pasteboard.changeCount() != count; }));
    EXPECT_EQ(pasteboard.types(), QStringList{u"text/html"_s});
    // A copy with nothing but HTML has no plain text, and the markup is not passed off as text.
    EXPECT_EQ(pasteboard.text(), std::nullopt);
    EXPECT_EQ(pasteboard.data(u"text/html"_s), QByteArray("<b>bold</b>"));
}

TEST_F(DesktopBackendTest, WritesOneCopyWithAllItsTypes)
{
    PasteboardX11 pasteboard(*QGuiApplication::clipboard());
    const qint64 count = pasteboard.changeCount();
    int announced = 0;
    auto watch = pasteboard.watchChanges([&] { ++announced; });
    // Three types go into one item and are written together, so the counter moves by one and not
    // by three.
    PasteboardItem item;
    item.set(Pasteboard::plainText, "cleaned \xE2\x9C\x93");
    item.set(Pasteboard::html, "<i>cleaned</i>");
    item.set(u"application/x-org.quillo.pristo.cleaned"_s, {});
    pasteboard.write(item);
    EXPECT_EQ(pasteboard.changeCount(), count + 1) << "our own write counts once";
    EXPECT_EQ(announced, 1);
    watch.reset();
    pasteboard.write(item);
    EXPECT_EQ(announced, 1) << "no call once the watch has ended";

    const QStringList targets = pastedTargets();
    for (const QString &target : {u"UTF8_STRING"_s, u"text/plain"_s, u"text/html"_s, u"application/x-org.quillo.pristo.cleaned"_s})
        EXPECT_TRUE(targets.contains(target)) << target.toStdString();
    EXPECT_EQ(paste(), QByteArray("cleaned \xE2\x9C\x93"));
    // Reading back our own copy gives the same item, with each type and its bytes.
    EXPECT_EQ(pasteboard.item(), item);
    // Runs what is still queued, so a late notice caused by the paste would show in the counter.
    // The 2 are the two writes.
    QCoreApplication::processEvents();
    EXPECT_EQ(pasteboard.changeCount(), count + 2) << "serving other programs changes nothing";
}

// A paste reads the clipboard after its key went on; the count of reads of our copy's text says
// when it has been served. Our own looks at the copy, its list of types and its other types are no
// paste, and a copy of another program is not ours to count.
TEST_F(DesktopBackendTest, CountsTheReadsOfOurCopysTextByOtherPrograms)
{
    PasteboardX11 pasteboard(*QGuiApplication::clipboard());
    // Kept as the base for the later checks, so they do not depend on the count starting at zero.
    const std::optional<qint64> start = pasteboard.textReadsServed();
    ASSERT_TRUE(start) << "the X11 clipboard serves our copies itself, so it can tell";
    PasteboardItem item;
    item.set(Pasteboard::plainText, "masked \xE2\x9C\x93");
    item.set(Pasteboard::html, "<i>masked</i>");
    pasteboard.write(item);

    EXPECT_EQ(pasteboard.text(), u"masked \u2713"_s);
    EXPECT_EQ(pasteboard.item(), item);
    (void)pasteboard.types();
    // Text, item and types were read from inside this process, which must leave the count alone.
    EXPECT_EQ(pasteboard.textReadsServed(), start);

    (void)pastedTargets();
    EXPECT_EQ(paste(u"text/html"_s), QByteArray("<i>masked</i>"));
    // Asking for the list of targets or for the HTML is no read of the text either.
    EXPECT_EQ(pasteboard.textReadsServed(), start);

    EXPECT_EQ(paste(), QByteArray("masked \xE2\x9C\x93"));
    EXPECT_EQ(pasteboard.textReadsServed(), *start + 1);
    EXPECT_EQ(paste(u"text/plain"_s), QByteArray("masked \xE2\x9C\x93"));
    EXPECT_EQ(pasteboard.textReadsServed(), *start + 2) << "each read counts once, in any text target";

    const qint64 count = pasteboard.changeCount();
    xclipCopy("not ours");
    // Waits until the pasteboard has noticed the new owner before the next read is judged.
    ASSERT_TRUE(waitFor([&] { return pasteboard.changeCount() != count; }));
    EXPECT_EQ(paste(), QByteArray("not ours"));
    EXPECT_EQ(pasteboard.textReadsServed(), *start + 2);
}

// --- The sound settings ------------------------------------------------------------------------

TEST(WorkspaceSoundSettingsTest, TheFirstInstalledSettingsAreOfferedAndStartedWithTheirArguments)
{
    // Needs no X session, so this is a plain test and sets up its own folder and catalog.
    QTemporaryDir applications;
    FakeAppCatalog catalog;
    catalog.folders = {applications.path()};
    WorkspaceX11 workspace(catalog);
    EXPECT_EQ(workspace.soundSettingsName(), std::nullopt) << "none installed";
    EXPECT_FALSE(workspace.openSoundSettings());

    // GNOME's panel comes first, but its program is not installed here.
    writeEntry(applications.path(), u"gnome-sound-panel"_s, "Name=Sound\nExec=no-such-control-center sound\n");
    // The space in the file name makes the quotes in the Exec line below matter.
    const QString script = applications.filePath(u"volume control"_s);
    const QString record = applications.filePath(u"started"_s);
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes each argument followed by a bar, first into a temporary file that is then
        // renamed. The record therefore appears complete, and its existence is enough to wait for.
        file.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" '" + record.toUtf8() + "'\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    writeEntry(applications.path(), u"pavucontrol"_s,
               "Name=Volume Control\nExec=\"" + script.toUtf8() + "\" --tab=4 %U\n");
    EXPECT_EQ(workspace.soundSettingsName(), u"Volume Control"_s);
    ASSERT_TRUE(workspace.openSoundSettings());

    // The result is not looked at here; if the wait runs out, opening the record fails and says
    // why.
    X11Session::waitFor([&] { return QFile::exists(record); }, 30'000);
    QFile started(record);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the settings were not started";
    // The field code %U stands for files to open. There are none, so it vanishes and does not
    // reach the program as an argument.
    EXPECT_EQ(started.readAll(), "--tab=4|");
}

// --- Default apps ------------------------------------------------------------------------------

TEST(WorkspaceDefaultAppTest, TheChosenDefaultElseTheFirstAppThatOpensTheType)
{
    QTemporaryDir applications;
    QTemporaryDir config;
    // The lookup reads these variables, so they point into a temporary folder for the test and are
    // put back at the end. Otherwise the user's own default apps would decide the result.
    const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_CONFIG_DIRS", config.filePath(u"none"_s).toUtf8());
    FakeAppCatalog catalog;
    catalog.folders = {applications.path()};
    WorkspaceX11 workspace(catalog);
    // The file does not exist, so its type has to come from the name's ending.
    const QString deck = u"/nowhere/plan.pptx"_s;
    const QByteArray type = "application/vnd.openxmlformats-officedocument.presentationml.presentation";
    EXPECT_EQ(workspace.defaultApp(deck), std::nullopt);

    writeEntry(applications.path(), u"libreoffice-impress"_s, "Name=Impress\nExec=true\n");
    writeEntry(applications.path(), u"viewer"_s, "Name=Viewer\nExec=true\n");
    auto write = [](const QString &path, const QByteArray &text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(applications.filePath(u"mimeinfo.cache"_s), "[MIME Cache]\n" + type + "=gone.desktop;viewer.desktop;libreoffice-impress.desktop;\n");
    // With no default chosen the cache's order counts: gone has no entry and is passed over, so
    // viewer comes before Impress.
    EXPECT_EQ(workspace.defaultApp(deck), u"viewer"_s);
    write(config.filePath(u"mimeapps.list"_s), "[Added Associations]\n" + type + "=viewer.desktop\n[Default Applications]\n" + type
                                                   + "=gone.desktop;libreoffice-impress.desktop\n");
    // The chosen default beats both the cache and the added association, which name viewer first.
    // Here too the missing gone is skipped in favour of the next in the list.
    EXPECT_EQ(workspace.defaultApp(deck), u"libreoffice-impress"_s);

    qputenv("XDG_CONFIG_HOME", oldHome);
    qputenv("XDG_CONFIG_DIRS", oldDirs);
}

} // namespace

// Besides the tests, a helper mode: own a session-bus name until killed (optionally deaf to SIGTERM).
int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--own-bus-name") == 0) {
        // Set before the name is registered, so a test that sees the name can rely on the signal
        // being ignored already.
        if (argc >= 4 && std::strcmp(argv[3], "--ignore-term") == 0)
            std::signal(SIGTERM, SIG_IGN);
        QCoreApplication app(argc, argv);
        // Without the name the helper is of no use, so it ends at once with an error.
        if (!QDBusConnection::sessionBus().registerService(QString::fromLocal8Bit(argv[2])))
            return 1;
        // Ends a helper left behind by a test run that died before it could kill it.
        QTimer::singleShot(60000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    // Qt reads this variable when the application object is built, so it has to be set first.
    // Offscreen makes hasSession false, and the fixture's tests are skipped.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Built before the tests run because the clipboard and the platform name come from it.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "DesktopBackendTests.moc"
