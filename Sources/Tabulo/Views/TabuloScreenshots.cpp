// Renders Tabulo's panel pages and its rules editor to PNG files without a display, light and dark:
//   tabulo-screenshots <output folder>
// The pages show a scratch home folder with a few loose files; nothing of the user's is read or
// written. Exits non-zero when a page fails to load.
#include "DesktopCleaner.h"
#include "FolderDialog.h"
#include "PageShots.h"
#include "Paths.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "RuleStore.h"
#include "RulesWindow.h"
#include "SettingsStore.h"
#include "TabuloApp.h"
#include "TabuloTool.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include "QuilloQmlPlugins.h"

#include <cstdio>

namespace {

// Creates missing parent folders first and replaces any earlier content. A file that cannot be
// opened is silently left out.
void touch(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

}

int main(int argc, char *argv[])
{
    // Declared first and so destroyed last, after the objects that work inside the folder.
    QTemporaryDir scratch;
    PageShots::prepare(scratch, true);
    const QString home = scratch.filePath(QStringLiteral("home"));

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tabulo"));
    const QString out = PageShots::outputFolder(argc, argv);

    const std::unique_ptr<Platform> platform = makePlatform();
    const QString desktop = platform->paths().userFolder(Paths::UserFolder::Desktop);
    for (const char *name : {"Beach.jpg", "Screenshot 2026-03-02.png", "Screenshot 2026-03-03.png", "Scan 12.png",
                             "Invoice March.pdf", "notes.md", "song.mp3", "Figma-124.3.deb"})
        touch(desktop + QLatin1Char('/') + QLatin1String(name));
    // An app installed after its installer was downloaded.
    QThread::msleep(20);
    // The pause just before gives the desktop entry a later modification time than the downloaded
    // .deb file.
    const QString apps = scratch.filePath(QStringLiteral("applications"));
    touch(apps + QStringLiteral("/com.figma.Desktop.desktop"), "[Desktop Entry]\nType=Application\nName=Figma\nExec=figma\n");

    const QString support = TabuloTool::descriptor().app.supportDirectory(platform->paths());
    const std::unique_ptr<SettingsStore> store = platform->openSettings(TabuloTool::descriptor().standardDomain());
    RuleStore rules(support, platform->paths());
    // Declared after the rules, settings and platform it is given, so it is destroyed before them.
    // The code below renders straight after setSource() and clean(), with no step of its own that
    // waits for a result.
    DesktopCleaner cleaner(rules, std::nullopt, *store, support, *platform, QStringList{apps}, CleanerWorker::Mode::Inline);

    PageShots::StandAloneContext app(scratch, TabuloTool::descriptor());

    const bool ok = PageShots::forEachScheme(out, [&](const PageShots::Scheme &scheme) {
        // The cleaner is shared by all schemes, so a later pass starts with the files already
        // sorted and the source set to the missing folder. Going back to the desktop and undoing
        // the clean gives each pass the same loose files.
        cleaner.setSource(desktop);
        cleaner.undo();
        cleaner.setSource(desktop);
        QQuickView view(&scheme.engine, nullptr);
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        if (!PageShots::load(view, QUrl(QStringLiteral("qrc:/qt/qml/Tabulo/qml/TabuloPanelWindow.qml")),
                             {{QStringLiteral("cleaner"), QVariant::fromValue(&cleaner)},
                              {QStringLiteral("quilloApp"), QVariant::fromValue(app.context())}}))
            return false;
        view.show();
        QObject *panel = view.rootObject()->findChild<QObject *>(QStringLiteral("panel"));

        bool drawn = PageShots::render(view, scheme.file(QStringLiteral("tabulo-clean")));
        // The source menu, open over the panel.
        QObject *picker = view.rootObject()->findChild<QObject *>(QStringLiteral("sourcePicker"));
        QMetaObject::invokeMethod(picker, "clicked");
        // &= evaluates its right side even when drawn is already false, unlike &&, so one failed
        // picture does not stop the later ones from being made.
        drawn &= PageShots::render(view, scheme.file(QStringLiteral("tabulo-source-menu")));
        // Closed here so the menu does not cover the pictures that follow.
        QMetaObject::invokeMethod(picker->findChild<QObject *>(QStringLiteral("sourceMenu")), "close");
        cleaner.clean();
        drawn &= PageShots::render(view, scheme.file(QStringLiteral("tabulo-cleaned")));
        panel->setProperty("showingSettings", true);
        drawn &= PageShots::render(view, scheme.file(QStringLiteral("tabulo-settings")));
        // Back to the main page, as the next picture shows the missing folder there.
        panel->setProperty("showingSettings", false);
        // This folder is never created, so it stands for a source that cannot be read.
        cleaner.setSource(home + QStringLiteral("/Gone"));
        drawn &= PageShots::render(view, scheme.file(QStringLiteral("tabulo-no-access")));

        // Asking the engine for the singleton goes through RulesWindow::create(), so each scheme's
        // engine has its own window.
        auto *rulesWindow = scheme.engine.singletonInstance<RulesWindow *>(qmlTypeId("Tabulo", 1, 0, "RulesWindow"));
        rulesWindow->show(&rules);
        // show() reports no failure itself; a null window is the sign that the QML did not load.
        if (!rulesWindow->window())
            return false;
        // Lets the events queued by showing the window be handled before it is grabbed.
        QCoreApplication::processEvents();
        drawn &= PageShots::save(rulesWindow->window()->grabWindow(), scheme.file(QStringLiteral("tabulo-rules")));

        // The folder picker, as "Other…" opens it.
        const std::unique_ptr<QFileDialog> folderPicker = FolderDialog::make(
            {QStringLiteral("Choose the folder Tabulo should tidy."), QStringLiteral("Clean This Folder"), home, false});
        folderPicker->resize(720, 460);
        folderPicker->show();
        // Handling one event can post others, so the queue is run several times to let the dialog
        // settle before the picture.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // The dialog is a widget, not a Quick window, so it is grabbed through QWidget.
        drawn &= PageShots::save(folderPicker->grab().toImage(), scheme.file(QStringLiteral("tabulo-folder-picker")));
        folderPicker->hide();
        return drawn;
    });
    // A false result from the loop, whether from loading or from drawing, becomes exit code 1.
    return ok ? 0 : 1;
}
