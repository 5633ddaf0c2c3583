// The child of the keeper's kill tests: Kadrix with the real services starts with its keeper (the
// second argument) and prints "started"; at a line on its standard input it pastes one screenshot
// (the first argument) and then only serves the clipboard, its restore far off, until the test
// kills it. Prints "pasted" once its picture is on the clipboard.
#include "KadrixEngine.h"
#include "Pasteboard.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "SettingsStore.h"

#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QString shot = QFile::decodeName(argv[1]);
    QFile file(shot);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray png = file.readAll();

    std::unique_ptr<Platform> platform = makePlatform();
    std::unique_ptr<SettingsStore> settings = platform->openSettings(QStringLiteral("org.quillo.kadrix"));
    KadrixEngine engine(*platform, *settings, 3600.0, QFile::decodeName(argv[2]));
    engine.start();
    std::printf("started\n");
    std::fflush(stdout);

    QTimer poll;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        input.setEnabled(false);
        char line[64];
        if (::read(STDIN_FILENO, line, sizeof line) <= 0 || engine.paster()->paste(shot) != Paster::Outcome::Reading) {
            QCoreApplication::exit(3);
            return;
        }
        poll.start(10);
    });
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (platform->pasteboard().data(Paster::pngType) == png) {
            std::printf("pasted\n");
            std::fflush(stdout);
            poll.stop();
        }
    });
    return QGuiApplication::exec();
}
