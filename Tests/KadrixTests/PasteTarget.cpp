// A window for the paste tests that reads the clipboard as an app does when it is pasted into: on
// Ctrl+V it prints "png <base64 of the image/png data>", on Ctrl+Shift+V (a terminal's paste)
// "text <percent-encoded text>". Its window class is the first argument (the application name,
// the first letter raised as Qt does); it prints "window <id>" once shown, "key" on any other key.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {
class Target : public QWidget
{
protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
        const QMimeData *mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (event->key() == Qt::Key_V && mods == Qt::ControlModifier) {
            const QByteArray png = mime ? mime->data(QStringLiteral("image/png")) : QByteArray();
            std::printf("png %s\n", png.toBase64().constData());
        } else if (event->key() == Qt::Key_V && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            std::printf("text %s\n", QUrl::toPercentEncoding(mime ? mime->text() : QString()).constData());
        } else if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift && event->key() != Qt::Key_Meta
                   && event->key() != Qt::Key_Super_L && event->key() != Qt::Key_Alt) {
            std::printf("key %d\n", event->key());
        }
        std::fflush(stdout);
    }
};
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setApplicationName(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("plainpad"));
    qputenv("RESOURCE_NAME", QApplication::applicationName().toLocal8Bit());
    QApplication application(argc, argv);
    Target target;
    target.resize(300, 200);
    target.show();
    std::printf("window %llu\n", static_cast<unsigned long long>(target.winId()));
    std::fflush(stdout);
    return QApplication::exec();
}
