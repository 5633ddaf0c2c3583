// A window of another program for the paste tests: paste-target <window class> [keys|field].
// Its window class is the first argument (the application name, the first letter raised as Qt
// does); it prints "window <id>" once shown.
// keys (the default) reads the clipboard as an app does when it is pasted into: on Ctrl+V it
// prints "png <base64 of the image/png data>", on Ctrl+Shift+V (a terminal's paste) "text
// <percent-encoded text>", and "key <code>" on any other key.
// field is a text field that prints "text <percent-encoded text>" after every change.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {
class KeysTarget : public QWidget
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

std::unique_ptr<QWidget> fieldTarget()
{
    auto field = std::make_unique<QLineEdit>();
    field->resize(400, 40);
    QObject::connect(field.get(), &QLineEdit::textChanged, [](const QString &text) {
        std::printf("text %s\n", QUrl::toPercentEncoding(text).constData());
        std::fflush(stdout);
    });
    return field;
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setApplicationName(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("plainpad"));
    qputenv("RESOURCE_NAME", QApplication::applicationName().toLocal8Bit());
    const bool field = argc > 2 && std::strcmp(argv[2], "field") == 0;
    QApplication application(argc, argv);
    std::unique_ptr<QWidget> target = field ? fieldTarget() : std::make_unique<KeysTarget>();
    if (!field)
        target->resize(300, 200);
    target->show();
    std::printf("window %llu\n", static_cast<unsigned long long>(target->winId()));
    std::fflush(stdout);
    return QApplication::exec();
}
