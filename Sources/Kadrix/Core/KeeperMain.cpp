// kadrix-keeper: started by Kadrix with its hot keys, window-less, reading Kadrix's messages on
// its standard input (see ClipboardKeeper). When that input ends it puts back a copy it still
// holds, then serves it until another program takes the clipboard; else it leaves at once.
#include "ClipboardKeeper.h"
#include "PasteboardX11.h"
#include "PlatformLoader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // The clipboard kept is the X11 one (XWayland's, under Wayland).
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (displayProblem())
        return 1;
    QGuiApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QClipboard &clipboard = *QGuiApplication::clipboard();
    PasteboardX11 pasteboard(clipboard);
    ClipboardKeeper keeper(pasteboard);

    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    const auto inputEnded = [&] {
        input.setEnabled(false);
        if (keeper.finish() != ClipboardKeeper::Ending::Restored) {
            QCoreApplication::quit();
            return;
        }
        QObject::connect(&clipboard, &QClipboard::changed, &app, [&clipboard](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard && !clipboard.ownsClipboard())
                QCoreApplication::quit();
        });
    };
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0) {
                keeper.read(QByteArray(buffer, n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            inputEnded();
            return;
        }
    });
    return QGuiApplication::exec();
}
