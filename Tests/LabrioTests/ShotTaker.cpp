// Plays a screenshot program on the X server of `make test`: shows a window with a heading and a
// few lines of text, grabs it from the screen, writes the grab under a hidden name in <folder>
// and then renames it to a GNOME-style name, as GNOME does. Prints the name and waits to be
// killed, so the window stays while the test looks.
//   labrio-shot-taker <folder>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Budget notes"));
    window.setStyleSheet(QStringLiteral("background: white; color: #111;"));
    auto *layout = new QVBoxLayout(&window);
    auto *heading = new QLabel(QStringLiteral("Quarterly Budget Review"));
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(40);
    big.setBold(true);
    heading->setFont(big);
    layout->addWidget(heading);
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPixelSize(16);
    for (const char *line : {"Spending stayed within the plan agreed in spring.", "Travel costs fell by a fifth this quarter."}) {
        auto *label = new QLabel(QString::fromLatin1(line));
        label->setFont(body);
        layout->addWidget(label);
    }
    window.setGeometry(40, 80, 760, 240);
    window.show();

    // Grab what the screen shows of the window once it shows the heading's dark text; until the
    // window is mapped and drawn the grab is the bare screen.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QRect area = window.frameGeometry();
        const QPixmap grab = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        const QImage picture = grab.toImage();
        int dark = 0;
        for (int y = 0; y < picture.height(); y += 2) {
            for (int x = 0; x < picture.width(); x += 2)
                dark += qGray(picture.pixel(x, y)) < 80;
        }
        if (dark < 200)
            return;
        poll.stop();
        const QString name = QStringLiteral("Screenshot from %1.png")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
        const QString hidden = folder + QStringLiteral("/.") + name + QStringLiteral(".part");
        if (!grab.save(hidden, "png") || !QFile::rename(hidden, folder + u'/' + name)) {
            std::fprintf(stderr, "labrio-shot-taker: could not save the grab\n");
            QApplication::exit(3);
            return;
        }
        std::printf("%s\n", qPrintable(name));
        std::fflush(stdout);
    });
    poll.start(100);
    return app.exec();
}
