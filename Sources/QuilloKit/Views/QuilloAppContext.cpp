#include "QuilloAppContext.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

void QuilloAppContext::openLink(const QString &url) const
{
    const QUrl link(url);
    // Only our own kinds of links: a page on the web or a new mail.
    if (link.scheme() == QLatin1String("https") || link.scheme() == QLatin1String("mailto"))
        QDesktopServices::openUrl(link);
}

void QuilloAppContext::quit() const
{
    QCoreApplication::quit();
}
