/*
 * Checks the record that describes one app: the fields it stores, the values derived from them,
 * such as the settings domain, support folder and support link, and the host name and version read
 * from the running QCoreApplication. The derived values are worked out from the name and slug
 * given to the constructor, while the host values follow process-wide state that the last test
 * changes.
 */
#include "FakePaths.h"
#include "QtPrinters.h"
#include "QuilloApp.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(QuilloAppTest, FolderNameDefaultsToTheName)
{
    const QuilloApp plain(QStringLiteral("Pristo"), QStringLiteral("pristo"), QStringLiteral("text.alignleft"));
    EXPECT_EQ(plain.folderName, QStringLiteral("Pristo"));
    // Name, slug and folder all differ here, so a mix-up between them would show.
    const QuilloApp own(QStringLiteral("Veilo"), QStringLiteral("ombrel"), QStringLiteral("lock.shield"),
                        QStringLiteral("Ombrel"));
    EXPECT_EQ(own.folderName, QStringLiteral("Ombrel"));
}

TEST(QuilloAppTest, DerivedValues)
{
    const QuilloApp app(QStringLiteral("Pristo"), QStringLiteral("pristo"), QStringLiteral("text.alignleft"));
    EXPECT_EQ(app.defaultsDomain(), QuilloApp::bundlePrefix() + QStringLiteral(".pristo"));
    EXPECT_EQ(QuilloApp::bundlePrefix(), QStringLiteral("org.quillo"));

    FakePaths paths;
    // The path ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(app.supportDirectory(paths), paths.dataHome() + QStringLiteral("/Pristo/"));
    EXPECT_FALSE(QDir(app.supportDirectory(paths)).exists()); // reading it creates nothing

    EXPECT_EQ(app.supportURL(), QStringLiteral("mailto:") + QuilloApp::supportMailbox() + QStringLiteral("?subject=Pristo"));
    // A space may not stand in a URL, so the name has to be percent-encoded in the subject.
    const QuilloApp spaced(QStringLiteral("Two Words"), QStringLiteral("two"), QStringLiteral("circle"));
    EXPECT_TRUE(spaced.supportURL().endsWith(QStringLiteral("?subject=Two%20Words")));
}

TEST(QuilloAppTest, TheSuitesOwnRecord)
{
    const QuilloApp &suite = QuilloApp::quillo();
    EXPECT_EQ(suite.name, QStringLiteral("Quillo"));
    EXPECT_EQ(suite.slug, QStringLiteral("quillo"));
    EXPECT_EQ(suite.symbol, QStringLiteral("square.grid.2x2"));
    EXPECT_EQ(suite.folderName, QStringLiteral("Quillo"));
    // Comparing addresses shows that both calls return the same object, not equal copies.
    EXPECT_EQ(&suite, &QuilloApp::quillo());
}

TEST(QuilloAppTest, HostNameAndVersionComeFromTheRunningApplication)
{
    // The application name is shared by the whole process, so it is put back for the tests that
    // follow.
    const QString savedName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Pristo"));
    EXPECT_EQ(QuilloApp::hostName(), QStringLiteral("Pristo"));
    QCoreApplication::setApplicationName(savedName);

    QCoreApplication::setApplicationVersion(QString());
    EXPECT_FALSE(QuilloApp::version());
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2"));
    EXPECT_EQ(QuilloApp::version(), QStringLiteral("1.2"));
}

} // namespace
