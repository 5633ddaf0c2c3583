#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QuilloStats;

// The numbers and words of a share card.
struct ShareCardContent
{
    Q_GADGET
    Q_PROPERTY(QString eyebrow MEMBER eyebrow FINAL)
    Q_PROPERTY(QString number MEMBER number FINAL)
    Q_PROPERTY(QString label MEMBER label FINAL)
    Q_PROPERTY(bool isEmpty READ isEmpty FINAL)
    Q_PROPERTY(QString summary READ summary FINAL)

public:
    struct Row
    {
        QString label;
        QString value;
        friend bool operator==(const Row &, const Row &) = default;
    };

    QString eyebrow;
    QString number;
    QString label;
    QList<Row> rows;
    std::optional<double> share; // a fraction from 0 to 1, drawn as a bar

    // Nothing to show: the number is exactly "0" or the en dash.
    bool isEmpty() const;
    // The line under a share row: "Nothing counted yet. ..." or "<eyebrow>: <number> <label>".
    QString summary() const;

    // "This week" (or "So far" when nothing was counted this week), the count, the unit and verb,
    // and the rows Today, Last 30 days, All time.
    static ShareCardContent weekly(const QuilloStats &stats, const std::function<QString(qint64)> &unit,
                                   const QString &verb);

    friend bool operator==(const ShareCardContent &, const ShareCardContent &) = default;
};
