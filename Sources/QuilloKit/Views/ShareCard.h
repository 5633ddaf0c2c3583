#pragma once

#include "QuilloApp.h"
#include "ShareCardContent.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QClipboard;
class QuilloStats;

// A tool's numbers as a 1080 × 1350 picture, to paste into a post or a chat.
class ShareCard
{
public:
    ShareCard() = delete;

    static constexpr int width = 1080;
    static constexpr int height = 1350;
    static const QString webHost;

    // Width of the filled part of the share bar on a bar `barWidth` wide.
    static double shareFillWidth(double barWidth, std::optional<double> share);

    static QImage render(const QuilloApp &app, const ShareCardContent &content, const QImage &icon = {});
    static QByteArray png(const QuilloApp &app, const ShareCardContent &content, const QImage &icon = {});
    // Replaces the clipboard's contents with the card as image/png. False when nothing was made.
    static bool copy(const QuilloApp &app, const ShareCardContent &content, QClipboard &clipboard);
};

// The share row from QML: a tool's weekly numbers, ShareCards.weekly(stats, "copy", "copies",
// "cleaned"), and its button, ShareCards.copy(app, content).
class ShareCards : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("QuilloStats.h")

public:
    using QObject::QObject;
    // ShareCardContent::weekly with the unit `one` for a count of 1 and `many` for any other;
    // nothing without stats.
    Q_INVOKABLE ShareCardContent weekly(QuilloStats *stats, const QString &one, const QString &many,
                                        const QString &verb) const;
    Q_INVOKABLE bool copy(const QuilloApp &app, const ShareCardContent &content) const;
};
