/*
 * Turns call records into JSON and back, adds them up and words them for the panel and the share
 * cards. A save takes the lock, reads the disk, sets a damaged file aside, merges by id, trims and
 * writes, in that order, so calls saved by another process survive. Loading takes no lock and
 * changes nothing. The encoder and recordFrom() must agree on keys and date form, or saved calls
 * no longer read back.
 */
#include "CallHistory.h"

#include "ShareCardContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QTimeZone>

#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString dateFormat = u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s;

QString dateText(const QDateTime &date)
{
    // The Z in the format is plain text, so the time must be converted to UTC first or local time
    // would be marked as UTC.
    return date.toUTC().toString(dateFormat);
}

std::optional<QDateTime> parseDate(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text, dateFormat);
    if (!parsed.isValid())
        return std::nullopt;
    // The parsed value carries no UTC mark because the Z was only matched as text. Its date and
    // time are relabelled, not converted: 09:30 stays 09:30.
    return QDateTime(parsed.date(), parsed.time(), Qt::UTC);
}

std::optional<CallRecord> recordFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue app = object.value("app"_L1);
    const QJsonValue id = object.value("id"_L1);
    const QJsonValue start = object.value("start"_L1);
    const QJsonValue tally = object.value("tally"_L1);
    if (!app.isString() || !id.isString() || !start.isString() || !tally.isObject())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    const auto date = parseDate(start.toString());
    const auto numbers = TalkMeter::Tally::fromJson(tally.toObject());
    // Text that is no UUID parses to the null one, so this also refuses malformed ids.
    if (uuid.isNull() || !date || !numbers)
        return std::nullopt;
    return CallRecord{uuid, app.toString(), *date, *numbers};
}

// An exclusive lock on "<file>.lock", released when this goes or the process dies.
class FileLock
{
public:
    explicit FileLock(const QString &path)
    {
        // The lock has its own file, so setting the data file aside does not take the lock with
        // it. O_CLOEXEC keeps a started program from inheriting the descriptor and holding the
        // lock on.
        m_fd = ::open(QFile::encodeName(path + u".lock"_s).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            // errno is read before close(), which may change it. Only a lock held elsewhere counts
            // as busy; other errors are failures.
            m_busy = errno == EWOULDBLOCK;
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice and release the lock early.
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool held() const { return m_fd >= 0; }
    bool busy() const { return m_busy; }

private:
    int m_fd = -1;
    bool m_busy = false;
};

// Whole numbers well inside what a 64-bit integer holds; beyond that a value can only come from
// an edited file and is shown as a dash.
std::optional<qint64> rounded(double value)
{
    // Converting a double that does not fit into a 64-bit integer is undefined, so the range is
    // checked first.
    if (!std::isfinite(value) || std::abs(value) > 1e15)
        return std::nullopt;
    return qint64(std::round(value));
}
}

QByteArray CallHistory::encode(const QList<CallRecord> &records)
{
    QJsonArray array;
    for (const CallRecord &record : records) {
        array.append(QJsonObject{
            {u"app"_s, record.app},
            {u"id"_s, record.id.toString(QUuid::WithoutBraces).toUpper()},
            {u"start"_s, dateText(record.start)},
            {u"tally"_s, record.tally.toJson()},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

std::optional<RecordList<CallRecord>> CallHistory::decode(const QByteArray &json)
{
    return RecordFile::decodeArray<CallRecord>(json, recordFrom);
}

std::optional<double> CallHistory::share(const TalkMeter::Tally &tally)
{
    // Half a second or less gives no share, which also rules out dividing by zero. 30 s against 90
    // s gives 0.25.
    if (tally.you + tally.others > 0.5)
        return tally.you / (tally.you + tally.others);
    return std::nullopt;
}

CallSummary CallHistory::summary(const QList<CallRecord> &records, const QDateTime &now, int days)
{
    // Days are blocks of 86400 s, not calendar days; 7 reaches back 604800 s. Widening to 64 bits
    // first keeps the product from overflowing.
    const QDateTime cutoff = now.addSecs(qint64(days) * -86400);
    CallSummary summary;
    double others = 0;
    for (const CallRecord &record : records) {
        if (record.start < cutoff)
            continue;
        ++summary.calls;
        summary.you += record.tally.you;
        others += record.tally.others;
        summary.interruptions += record.tally.interruptions;
    }
    if (summary.you + others > 0)
        summary.share = summary.you / (summary.you + others);
    return summary;
}

QList<CallRecord> CallHistoryFile::load() const
{
    RecordFile file(m_path);
    return file.readArray<CallRecord>(recordFrom);
}

CallHistoryFile::Result CallHistoryFile::append(const QList<CallRecord> &records, QList<CallRecord> &merged) const
{
    // The folder must exist before the lock file can be created in it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const FileLock lock(m_path);
    if (!lock.held())
        return lock.busy() ? Result::Busy : Result::Failed;

    // Under the lock: what another Parlio saved since our last look is kept, and a file holding
    // anything that does not read is set aside whole before we write, never written over.
    RecordFile file(m_path);
    QList<CallRecord> onDisk = file.readArray<CallRecord>(recordFrom);
    // If the damaged file cannot be set aside, nothing is written and it stays in place.
    if (!file.setAsideIfDamaged())
        return Result::Failed;

    QSet<QUuid> known;
    for (const CallRecord &record : onDisk)
        known.insert(record.id);
    for (const CallRecord &record : records) {
        // A record already on disk wins over a new one with the same id. Adding to the set also
        // drops duplicates within the incoming list.
        if (!known.contains(record.id)) {
            onDisk.append(record);
            known.insert(record.id);
        }
    }
    // New records go to the end, so the oldest are cut from the front: 503 records lose the first
    // 3.
    if (onDisk.size() > CallHistory::maximumRecords)
        onDisk.remove(0, onDisk.size() - CallHistory::maximumRecords);
    const Result result = write(onDisk);
    // On failure the caller's list is left untouched.
    if (result == Result::Saved)
        merged = std::move(onDisk);
    return result;
}

CallHistoryFile::Result CallHistoryFile::clear() const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const FileLock lock(m_path);
    if (!lock.held())
        return lock.busy() ? Result::Busy : Result::Failed;
    // Clearing drops the calls we know, not what we could not read: that is set aside.
    RecordFile file(m_path);
    // The records are not needed; the read is there so that damage is noticed before the next
    // step.
    file.readArray<CallRecord>(recordFrom);
    if (!file.setAsideIfDamaged())
        return Result::Failed;
    return write({});
}

// Call only with the lock held, as append() and clear() do.
CallHistoryFile::Result CallHistoryFile::write(const QList<CallRecord> &records) const
{
    return RecordFile(m_path).write(CallHistory::encode(records)) ? Result::Saved : Result::Failed;
}

QString Format::duration(double seconds)
{
    // Rounding comes before the choice of unit, so 59.6 becomes "1m 00s" and not "60s". From an
    // hour on, seconds are dropped: 7325 gives "2h 2m".
    const auto whole = rounded(seconds);
    if (!whole)
        return u"–"_s;
    const qint64 s = *whole;
    if (s >= 3600)
        return u"%1h %2m"_s.arg(s / 3600).arg((s % 3600) / 60);
    if (s < 60)
        return u"%1s"_s.arg(s);
    return u"%1m %2s"_s.arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString Format::percent(std::optional<double> share)
{
    // A missing share and an unusable number both end as the dash; 0.426 gives "43%".
    const auto whole = share ? rounded(*share * 100) : std::nullopt;
    if (!whole)
        return u"–"_s;
    return u"%1%"_s.arg(*whole);
}

ShareCardContent ParlioCards::call(const CallRecord &record)
{
    const TalkMeter::Tally &t = record.tally;
    ShareCardContent card;
    card.eyebrow = record.app + u" call · "_s + Format::duration(t.elapsed);
    // The same optional feeds the card's share and its number, so a call with too little talking
    // shows a dash.
    card.share = CallHistory::share(t);
    card.number = Format::percent(card.share);
    card.label = u"of the talking was me"_s;
    card.rows = {
        {u"I talked"_s, Format::duration(t.you)},
        {u"Everyone else"_s, Format::duration(t.others)},
        {u"Longest stretch"_s, Format::duration(t.longestStretch)},
        {u"Interruptions"_s, QLocale().toString(t.interruptions)},
    };
    return card;
}

ShareCardContent ParlioCards::week(const CallSummary &summary)
{
    ShareCardContent card;
    card.eyebrow = u"This week · %1 %2"_s.arg(summary.calls).arg(summary.calls == 1 ? u"call"_s : u"calls"_s);
    // summary() sets a share as soon as anyone talked, without the half-second minimum that
    // applies to a single call.
    card.share = summary.share;
    card.number = Format::percent(summary.share);
    card.label = u"of the talking was me"_s;
    card.rows = {
        {u"I talked"_s, Format::duration(summary.you)},
        {u"Interruptions"_s, QLocale().toString(summary.interruptions)},
    };
    return card;
}
