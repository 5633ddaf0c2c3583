// A text field for the paste tests: a window of its own whose window class is the first argument
// (its application name, with the first letter raised as Qt does). It prints "window <id>" once
// shown, then "text <percent-encoded text>" after every change of the field.
#include <QApplication>
#include <QLineEdit>
#include <QUrl>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setApplicationName(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("plainpad"));
    qputenv("RESOURCE_NAME", QApplication::applicationName().toLocal8Bit());
    QApplication application(argc, argv);
    QLineEdit field;
    field.resize(400, 40);
    QObject::connect(&field, &QLineEdit::textChanged, [](const QString &text) {
        std::printf("text %s\n", QUrl::toPercentEncoding(text).constData());
        std::fflush(stdout);
    });
    field.show();
    std::printf("window %llu\n", static_cast<unsigned long long>(field.winId()));
    std::fflush(stdout);
    return QApplication::exec();
}
