#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// What a view test finds on a QML page: the visible items of its item tree, in the order they are
// drawn. Delegates of repeaters and views are children in the item tree, not QObject children, and
// a hidden item hides its whole branch. Serve Qt's events first, so the tree is up to date.
namespace ItemTree {

inline void visit(QQuickItem *item, const std::function<void(QQuickItem *)> &each)
{
    if (!item || !item->isVisible())
        return;
    each(item);
    for (QQuickItem *child : item->childItems())
        visit(child, each);
}

// The visible items under `root`, itself included, that `match` accepts.
inline QList<QQuickItem *> visible(QQuickItem *root, const std::function<bool(QQuickItem *)> &match)
{
    QList<QQuickItem *> found;
    visit(root, [&](QQuickItem *item) {
        if (match(item))
            found << item;
    });
    return found;
}

inline QList<QQuickItem *> named(QQuickItem *root, const QString &name)
{
    return visible(root, [&](QQuickItem *item) { return item->objectName() == name; });
}

// The texts the visible items show (their non-empty "text" properties).
inline QStringList texts(QQuickItem *root)
{
    QStringList found;
    visit(root, [&](QQuickItem *item) {
        const QVariant text = item->property("text");
        if (text.typeId() == QMetaType::QString && !text.toString().isEmpty())
            found << text.toString();
    });
    return found;
}

} // namespace ItemTree
