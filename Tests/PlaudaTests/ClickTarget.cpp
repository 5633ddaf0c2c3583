// A window for the capsule test: it covers the screen, takes the keyboard, and prints
// "click <x> <y>" (screen coordinates) for every press of a mouse button on it.
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace {
class Target final : public QWidget
{
protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->globalPosition().toPoint();
        std::printf("click %d %d\n", at.x(), at.y());
        std::fflush(stdout);
    }
};
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    Target target;
    target.setWindowTitle(QStringLiteral("Tappora click target"));
    target.setGeometry(QGuiApplication::primaryScreen()->geometry());
    target.show();
    target.activateWindow();
    return QApplication::exec();
}
