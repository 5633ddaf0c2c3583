#include "PlatformLoader.h"
#include "QuilloSuiteApp.h"
#include "SingleInstance.h"
#include "SuiteStart.h"

#include <QApplication>
#include "QuilloQmlPlugins.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (const auto problem = displayProblem()) {
        std::fprintf(stderr, "quillo: %s\n", qPrintable(*problem));
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillo"));
    QApplication::setOrganizationDomain(QStringLiteral("quillo.org"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.quillo.quillo"));
    // A tray application: closing a window never ends it; only Quit does.
    QApplication::setQuitOnLastWindowClosed(false);

    // Made once this copy knows it is the one to run.
    SingleInstance instance(QStringLiteral("org.quillo.quillo"));
    std::unique_ptr<SuiteStart> start;
    const int code = instance.exec([&] { start = std::make_unique<SuiteStart>(instance); });
    if (start)
        start->app().applicationWillTerminate();
    return code;
}
