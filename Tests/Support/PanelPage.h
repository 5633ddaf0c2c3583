#pragma once

#include "PageShots.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QUrl>
#include <QVariantMap>

// What a panel's view test does with the page it shows offscreen: opens it with its initial
// properties, lets bindings, loaders and layouts catch up, and finds its items by object name.
namespace PanelPage {

// A few turns of the event loop: enough for the page to follow a change.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Loads `url` into `view` with `properties` (QML's errors printed when it fails), shows it and
// lets it settle; whether the page loaded.
inline bool open(QQuickView &view, const QUrl &url, const QVariantMap &properties)
{
    if (!PageShots::load(view, url, properties))
        return false;
    view.show();
    settle();
    return true;
}

// The page's item with this object name (delegates are not found), or null.
inline QQuickItem *item(const QQuickView &view, const QString &name)
{
    return view.rootObject()->findChild<QQuickItem *>(name);
}

inline bool shown(const QQuickView &view, const QString &name)
{
    const QQuickItem *found = item(view, name);
    return found && found->isVisible();
}

} // namespace PanelPage
