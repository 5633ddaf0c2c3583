#pragma once

#include "RecordFile.h"
#include "TalkMeter.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

struct ShareCardContent;

// One kept call: the app, when it began and its final numbers. Nothing of what was said.
struct CallRecord
{
    QUuid id = QUuid::createUuid();
    QString app;
    QDateTime start;
    TalkMeter::Tally tally;

    friend bool operator==(const CallRecord &, const CallRecord &) = default;
};

// The numbers of the calls of a stretch of days.
struct CallSummary
{
    int calls = 0;
    std::optional<double> share; // none when nobody talked
    double you = 0;
    int interruptions = 0;

    friend bool operator==(const CallSummary &, const CallSummary &) = default;
};

// "calls.json": one pretty JSON array of records, oldest first, keys sorted.
namespace CallHistory {
constexpr int maximumRecords = 500;

QByteArray encode(const QList<CallRecord> &records);
// The readable records of the file, in file order: a record missing a key, holding a value of the
// wrong type, a number that is not finite or a date in another form is skipped (and counted), so
// one bad record costs only itself. Nothing when the text is not a JSON array at all.
std::optional<RecordList<CallRecord>> decode(const QByteArray &json);

// The user's share of the talking, once more than half a second was talked in all.
std::optional<double> share(const TalkMeter::Tally &tally);

// The records that started at or after `now` − `days` × 24 h.
CallSummary summary(const QList<CallRecord> &records, const QDateTime &now, int days);
}

// The file on disk, shared by every Parlio of the user (the suite's and the stand-alone one):
// every save happens under a lock, reads what the file holds and adds to it, so no process drops
// another's calls. A file holding anything that does not read (junk, a record of the wrong type,
// a file far too large) is set aside whole as "calls.json.damaged-<time>" before the save, and the
// calls that did read are carried on (see RecordFile).
class CallHistoryFile
{
public:
    enum class Result { Saved, Busy, Failed };

    explicit CallHistoryFile(QString path) : m_path(std::move(path)) {}
    QString path() const { return m_path; }

    // The calls that read; empty when the file is missing or no JSON array. Changes nothing.
    QList<CallRecord> load() const;
    // Adds the records the file lacks (by id), keeps the newest `maximumRecords` and writes the
    // result, which `merged` receives. Busy when another process holds the lock: try again later.
    Result append(const QList<CallRecord> &records, QList<CallRecord> &merged) const;
    // Leaves an empty array (a damaged file set aside first).
    Result clear() const;

private:
    Result write(const QList<CallRecord> &records) const;
    QString m_path;
};

// The texts of durations and shares, used on cards, in the panel and in the tray.
namespace Format {
// "59s", "1m 00s", "1h 2m"; "–" for what is not a finite, sensible number of seconds.
QString duration(double seconds);
// "42%", "–" for none or what is not a finite, sensible share.
QString percent(std::optional<double> share);
}

// The share cards of one call and of a week.
namespace ParlioCards {
ShareCardContent call(const CallRecord &record);
ShareCardContent week(const CallSummary &summary);
}
