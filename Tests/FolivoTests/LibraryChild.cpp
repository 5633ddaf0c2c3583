// The kill test's child: indexes the decks of one folder into a support folder, with the bridge's
// app not installed, until it is killed. With "pictures" it also reads text in pictures and
// writes "<support>/reading-pictures" once that has begun. With "office" it converts the decks
// with the real LibreOffice, as the tool does.

#include "FakePlatform.h"
#include "KeynoteBridge.h"
#include "OfficeBridge.h"
#include "SlideLibrary.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTimer>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString support = QString::fromLocal8Bit(argv[1]);
    const QString decks = QString::fromLocal8Bit(argv[2]);
    const bool pictures = argc > 3 && QByteArray(argv[3]) == "pictures";
    const bool office = argc > 3 && QByteArray(argv[3]) == "office";

    FakePlatform platform;
    FakeSettingsStore defaults;
    defaults.setValue(SlideLibrary::foldersKey, QJsonArray{decks});
    defaults.setValue(SlideLibrary::didStartKey, true);
    defaults.setValue(SlideLibrary::readImageTextKey, pictures);
    PosixProcesses processes;
    std::shared_ptr<KeynoteBridge> bridge;
    if (office) {
        bridge = OfficeBridge::make(processes, support + QStringLiteral("/Work"));
    } else {
        bridge = std::make_shared<KeynoteBridge>(platform.processes(), support + QStringLiteral("/Work"));
        bridge->installed = [] { return false; };
    }
    SlideLibrary library(support, defaults, bridge, platform);

    QObject::connect(&library, &SlideLibrary::changed, [&] {
        if (library.activity().kind == SlideLibrary::Activity::Kind::readingImages && library.activity().done > 0) {
            QFile marker(support + QStringLiteral("/reading-pictures"));
            if (!marker.exists() && marker.open(QIODevice::WriteOnly))
                marker.close();
        }
    });
    library.scheduleRefresh(0.3);
    platform.fakeScheduler().advance(0.3);
    // The fake recogniser reads when told to: here, whenever a job waits.
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] {
        platform.fakeTextRecognizer().runPending();
        if (!library.running())
            app.quit();
    });
    pump.start(5);
    return app.exec();
}
