// The child of the keeper's kill tests: Kadrix with the real services pastes one screenshot (the
// first argument) with its keeper (the second) and then only serves the clipboard, its restore
// far off, until the test kills it. Prints "pasted" once its picture is on the clipboard.
#include "KadrixEngine.h"
#include "Pasteboard.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "SettingsStore.h"

#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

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
    if (engine.paster()->paste(shot) != Paster::Outcome::Pasted)
        return 3;

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (platform->pasteboard().data(Paster::pngType) == png) {
            std::printf("pasted\n");
            std::fflush(stdout);
            poll.stop();
        }
    });
    poll.start(10);
    return QGuiApplication::exec();
}
