// The suite's GUI thread as it starts with all nine tools on: the time from start to the tray icon
// (goal: under 1 s) and the longest time the GUI thread does not answer from then until start-up
// has settled (goal: none over 50 ms), on a session bus that answers nothing for its first second
// and whose desktop portal answers each call after 1 s; with no sound server; and with a sound
// server that takes the connection and never answers. Run inside scripts/with-test-session: the
// benchmark starts a session bus of its own, so that it can hold that one back.
#include "GuiStall.h"
#include "QuilloSuiteApp.h"
#include "SingleInstance.h"
#include "SuiteDesktop.h"
#include "SuiteStart.h"
#include "ToolDescriptor.h"
#include "TrayPanel.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "QuilloQmlPlugins.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int answerDelayMs = 1000;
// Long enough for every late answer: the bus's and portal's second, the sound server's two.
constexpr int settleMs = 3000;

// The desktop portal's settings, answering each read a second late.
class SlowPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public Q_SLOTS:
    QDBusVariant Read(const QString &nameSpace, const QString &key, const QDBusMessage &message)
    {
        message.setDelayedReply(true);
        const QDBusMessage reply =
            message.createReply(QVariant::fromValue(QDBusVariant(key == QLatin1String("color-scheme") ? QVariant(1u) : QVariant(true))));
        Q_UNUSED(nameSpace);
        QTimer::singleShot(answerDelayMs, this, [reply] { QDBusConnection(QStringLiteral("slow-portal")).send(reply); });
        return {};
    }
};

// Everything the suite sees of its machine, made once: a home of its own with every tool on, a
// session bus of its own, and the portal on it (served from a thread of its own).
struct Session
{
    QTemporaryDir dir;
    QProcess bus;
    qint64 busPid = 0;
    QThread portalThread;
    SlowPortal *portal = nullptr;

    Session()
    {
        const QByteArray root = QFile::encodeName(dir.path());
        qputenv("HOME", root + "/home");
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        QDir().mkpath(dir.filePath(QStringLiteral("config/quillo")));
        QDir().mkpath(dir.filePath(QStringLiteral("home")));
        QJsonArray tools;
        for (const ToolDescriptor *tool : QuilloTools::all())
            tools.append(tool->app.slug);
        QFile store(dir.filePath(QStringLiteral("config/quillo/org.quillo.quillo.json")));
        store.open(QIODevice::WriteOnly);
        store.write(QJsonDocument(QJsonObject{{QStringLiteral("EnabledTools"), tools}}).toJson());
        store.close();

        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address")});
        if (!bus.waitForReadyRead(10000))
            return;
        const QByteArray address = bus.readLine().trimmed();
        busPid = bus.processId();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    ~Session()
    {
        portalThread.quit();
        portalThread.wait();
        bus.kill();
        bus.waitForFinished();
    }

    void startPortal()
    {
        portalThread.start();
        portal = new SlowPortal;
        portal->moveToThread(&portalThread);
        QMetaObject::invokeMethod(
            portal,
            [this] {
                QDBusConnection connection =
                    QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
                                                  QStringLiteral("slow-portal"));
                connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                          QDBusConnection::ExportAllSlots);
                connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
            },
            Qt::BlockingQueuedConnection);
    }
};

Session &session()
{
    static Session *made = [] {
        auto *s = new Session;
        // Without a display (a plain `make bench`) the windows are drawn off screen.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "QuilloGuiStallBenchmark";
        static char *argv[] = {name, nullptr};
        auto *app = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Quillo"));
        QApplication::setQuitOnLastWindowClosed(false);
        Q_UNUSED(app);
        if (s->busPid)
            s->startPortal();
        return s;
    }();
    return *made;
}

// A sound server that takes the connection and never says a word.
struct SilentSoundServer
{
    QTemporaryDir dir;
    int socket = -1;
    SilentSoundServer()
    {
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("native")));
        socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        ::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(socket, 16);
        server = "unix:" + path;
    }
    ~SilentSoundServer() { ::close(socket); }
    QByteArray server;
};

struct StartFigures
{
    double toTrayMs = 0;
    double longestStallMs = 0;
    // The longest stall from the start to the tray icon.
    double longestStallBeforeTrayMs = 0;
    // Within the time to the icon: the wait for the bus name (the event loop turns meanwhile), and
    // making the platform's services and the suite's tools.
    double claimMs = 0;
    double platformMs = 0;
    // After the icon, from the start: the tools the user had on are on; the panel's page is made.
    double toolsStartedMs = 0;
    double panelLoadedMs = 0;
};

// One start of the suite as its main does it, from the event loop: the figures are taken from
// the start to the tray icon, and from the icon until start-up has settled.
StartFigures startSuite(bool slowBus)
{
    session();
    StartFigures figures;
    GuiStallMeter before;
    GuiStallMeter meter;
    QElapsedTimer clock;
    QEventLoop loop;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<SuiteStart> start;
    std::thread resume;
    if (slowBus) {
        // The bus answers nothing in the first second: every call made then waits for it.
        ::kill(pid_t(session().busPid), SIGSTOP);
        resume = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(answerDelayMs));
            ::kill(pid_t(session().busPid), SIGCONT);
        });
    }
    const auto sinceStart = [&] { return double(clock.nsecsElapsed()) / 1e6; };
    QTimer::singleShot(0, &loop, [&] {
        clock.start();
        before.start();
        // As the suite's main does: everything is made once the bus has said the name is ours.
        instance = std::make_unique<SingleInstance>(QStringLiteral("org.quillo.quillo"));
        QObject::connect(instance.get(), &SingleInstance::claimed, &loop, [&] {
            figures.claimMs = sinceStart();
            start = std::make_unique<SuiteStart>(*instance);
            figures.platformMs = sinceStart() - figures.claimMs;
            QObject::connect(&start->app(), &QuilloSuiteApp::didFinishLaunching, &loop,
                             [&] { figures.toolsStartedMs = sinceStart(); });
            QObject::connect(start.get(), &SuiteStart::windowsMade, &loop, [&] {
                figures.toTrayMs = sinceStart();
                QObject::connect(&start->desktop()->tray(), &TrayPanel::loaded, &loop,
                                 [&] { figures.panelLoadedMs = sinceStart(); });
                before.stop();
                meter.start();
                QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
            });
        });
        instance->claim();
    });
    loop.exec();
    meter.stop();
    figures.longestStallMs = meter.longestMs();
    figures.longestStallBeforeTrayMs = before.longestMs();
    if (resume.joinable())
        resume.join();
    start->app().applicationWillTerminate();
    start.reset();
    instance.reset();
    return figures;
}

void report(benchmark::State &state, bool slowBus)
{
    if (!session().busPid) {
        state.SkipWithError("dbus-daemon could not be started");
        return;
    }
    StartFigures worst;
    for (auto _ : state) {
        const StartFigures figures = startSuite(slowBus);
        for (auto field : {&StartFigures::toTrayMs, &StartFigures::longestStallMs, &StartFigures::longestStallBeforeTrayMs,
                           &StartFigures::claimMs, &StartFigures::platformMs, &StartFigures::toolsStartedMs,
                           &StartFigures::panelLoadedMs})
            worst.*field = std::max(worst.*field, figures.*field);
    }
    state.counters["claim_ms"] = worst.claimMs;
    state.counters["platform_and_tools_made_ms"] = worst.platformMs;
    state.counters["start_to_tray_ms"] = worst.toTrayMs;
    state.counters["start_to_tools_on_ms"] = worst.toolsStartedMs;
    state.counters["start_to_panel_made_ms"] = worst.panelLoadedMs;
    state.counters["longest_stall_after_tray_ms"] = worst.longestStallMs;
    state.counters["longest_stall_before_tray_ms"] = worst.longestStallBeforeTrayMs;
}

// The start with PULSE_SERVER set to `server` (empty: the session's own), put back afterwards.
void reportWith(benchmark::State &state, const QByteArray &server, bool slowBus)
{
    const QByteArray before = qgetenv("PULSE_SERVER");
    if (!server.isEmpty())
        qputenv("PULSE_SERVER", server);
    report(state, slowBus);
    if (before.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", before);
}

} // namespace

void QuilloGuiStallStartOnASlowBus(benchmark::State &state)
{
    reportWith(state, {}, true);
}
BENCHMARK(QuilloGuiStallStartOnASlowBus)->Unit(benchmark::kMillisecond)->Iterations(2);

void QuilloGuiStallStartWithoutSoundServer(benchmark::State &state)
{
    QTemporaryDir nowhere;
    reportWith(state, "unix:" + QFile::encodeName(nowhere.filePath(QStringLiteral("missing"))), false);
}
BENCHMARK(QuilloGuiStallStartWithoutSoundServer)->Unit(benchmark::kMillisecond)->Iterations(2);

void QuilloGuiStallStartWithSilentSoundServer(benchmark::State &state)
{
    SilentSoundServer silent;
    reportWith(state, silent.server, false);
}
BENCHMARK(QuilloGuiStallStartWithSilentSoundServer)->Unit(benchmark::kMillisecond)->Iterations(2);

#include "QuilloGuiStallBenchmark.moc"
