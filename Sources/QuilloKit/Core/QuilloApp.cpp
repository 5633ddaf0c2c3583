/*
 * Builds the strings that identify an application from a few stored fields and two build-time
 * macros, QUILLO_BUNDLE_PREFIX and QUILLO_SUPPORT_MAILBOX. The settings domain, support folder and
 * mail link come from the record, while version() and hostName() ask the running QCoreApplication
 * instead.
 */
#include "QuilloApp.h"

#include "Paths.h"

#include <QCoreApplication>
#include <QUrl>

// The fallback reads the member name, because name_ has already been moved from; this relies on
// name being declared before folderName.
QuilloApp::QuilloApp(QString name_, QString slug_, QString symbol_, std::optional<QString> folderName_)
    : name(std::move(name_))
    , slug(std::move(slug_))
    , symbol(std::move(symbol_))
    , folderName(folderName_.value_or(name))
{
}

QString QuilloApp::bundlePrefix()
{
    return QStringLiteral(QUILLO_BUNDLE_PREFIX);
}

QString QuilloApp::supportMailbox()
{
    return QStringLiteral(QUILLO_SUPPORT_MAILBOX);
}

QString QuilloApp::defaultsDomain() const
{
    return bundlePrefix() + QLatin1Char('.') + slug;
}

QString QuilloApp::supportDirectory(const Paths &paths) const
{
    return paths.dataHome() + QLatin1Char('/') + folderName + QLatin1Char('/');
}

QString QuilloApp::supportURL() const
{
    // Encoding keeps spaces and reserved characters from breaking the link: "A & B" becomes
    // "A%20%26%20B".
    return QStringLiteral("mailto:") + supportMailbox() + QStringLiteral("?subject=")
        + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

std::optional<QString> QuilloApp::version()
{
    const QString v = QCoreApplication::applicationVersion();
    if (v.isEmpty())
        return std::nullopt;
    return v;
}

QString QuilloApp::hostName()
{
    const QString name = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    return name.isEmpty() ? QStringLiteral("Quillo") : name;
}

const QuilloApp &QuilloApp::quillo()
{
    static const QuilloApp app(QStringLiteral("Quillo"), QStringLiteral("quillo"), QStringLiteral("square.grid.2x2"));
    return app;
}
