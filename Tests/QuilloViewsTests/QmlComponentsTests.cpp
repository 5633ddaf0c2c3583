#include "KitViews.h"
#include "QtPrinters.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(QuilloKitPlugin)
Q_IMPORT_QML_PLUGIN(QuilloPlugin)

namespace {

// Every view file of the kit and of the suite compiles: a typo in a binding or an import breaks
// a page only when it is shown, so each is compiled here.
TEST(QmlComponentsTest, EveryViewCompiles)
{
    QQmlEngine engine;
    KitViews::prepare(engine);
    int files = 0;
    for (const QString &module : {QStringLiteral(":/qt/qml/QuilloKit/qml"), QStringLiteral(":/qt/qml/Quillo/qml")}) {
        QDirIterator it(module, {QStringLiteral("*.qml")});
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
