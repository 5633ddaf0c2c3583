#include "KitViews.h"
#include "QtPrinters.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlEngine>
#include "QuilloQmlPlugins.h"

#include <gtest/gtest.h>

namespace {

// Every view file of every module compiles: a typo in a binding or an import breaks a page only
// when it is shown, so each is compiled here.
TEST(QmlComponentsTest, EveryViewCompiles)
{
    QQmlEngine engine;
    KitViews::prepare(engine);
    int files = 0;
    QDirIterator modules(QStringLiteral(":/qt/qml"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (modules.hasNext()) {
        QDirIterator it(modules.next() + QStringLiteral("/qml"), {QStringLiteral("*.qml")});
        while (it.hasNext()) {
            const QString path = it.next();
            QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + path));
            EXPECT_FALSE(component.isError()) << path.toStdString() << ": " << component.errorString().toStdString();
            ++files;
        }
    }
    EXPECT_GT(files, 20);
}

} // namespace
