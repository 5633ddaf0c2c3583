#include "KitViews.h"
#include "QtPrinters.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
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

// Qt's attached ToolTip, and a ToolTip declared from Qt Quick Controls, draw in Qt's own style;
// every page's tooltip is the kit's KitToolTip. Read from the files, so a tooltip in a row no
// screenshot shows is found as well.
TEST(QmlComponentsTest, EveryTooltipIsTheKits)
{
    static const QRegularExpression qtTooltip(QStringLiteral(R"((?<![\w.])ToolTip\s*(\.\s*\w+\s*:|\{))"));
    int files = 0;
    QDirIterator modules(QStringLiteral(":/qt/qml"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (modules.hasNext()) {
        QDirIterator it(modules.next() + QStringLiteral("/qml"), {QStringLiteral("*.qml")});
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            const QRegularExpressionMatch found = qtTooltip.match(text);
            EXPECT_FALSE(found.hasMatch()) << file.fileName().toStdString() << ": " << found.captured().toStdString();
            ++files;
        }
    }
    EXPECT_GT(files, 20);
    EXPECT_TRUE(qtTooltip.match(QStringLiteral("    ToolTip.visible: hovered")).hasMatch());
    EXPECT_TRUE(qtTooltip.match(QStringLiteral("ToolTip { text: \"Help\" }")).hasMatch());
    EXPECT_FALSE(qtTooltip.match(QStringLiteral("KitToolTip { text: \"Help\" }")).hasMatch());
    EXPECT_FALSE(qtTooltip.match(QStringLiteral("T.ToolTip {")).hasMatch());
}

} // namespace
