/*
 * Reduces the cleaner's status and its last clean record to one state, from which the text, symbol
 * and undo button all follow. A fresh clean or undo takes precedence; otherwise the record of an
 * earlier clean is described, if there is one. The wording lives in static functions that take
 * plain values, so it can be checked without a cleaner.
 */
#include "StatusLineModel.h"

#include "Clock.h"
#include "CountText.h"
#include "FileMover.h"
#include "RelativeDate.h"

#include <QFile>

namespace {
const QString middleDot = QStringLiteral(" \u00B7 ");
using Status = DesktopCleaner::Status;
}

StatusLineModel::StatusLineModel(QObject *parent) : CleanerViewModel(parent) {}

StatusLineModel::State StatusLineModel::state() const
{
    if (!m_cleaner)
        return State::Nothing;
    switch (m_cleaner->status().kind) {
    case Status::Kind::Cleaned:
        return State::Cleaned;
    case Status::Kind::Undone:
        return State::Undone;
    case Status::Kind::Idle:
    case Status::Kind::NoAccess:
        break;
    }
    // Reached when idle and when the folder cannot be read, so an earlier clean can still be
    // undone in both cases.
    return m_cleaner->lastClean() ? State::LastClean : State::Nothing;
}

QString StatusLineModel::summary(int moved, int trashed)
{
    const QString movedPhrase = QStringLiteral("Moved ") + CountText::files(moved);
    const QString trashedPhrase = CountText::of(trashed, QStringLiteral("installer"), QStringLiteral("installers"))
        + QStringLiteral(" to the Trash");
    // The four cases by (moved, trashed): (3, 0) gives files alone, (3, 1) joins both phrases with
    // the dot, (0, 0) says nothing was moved, and (0, 2) falls to the last line, "Moved 2
    // installers to the Trash".
    if (moved > 0 && trashed == 0)
        return movedPhrase;
    if (moved > 0 && trashed > 0)
        return movedPhrase + middleDot + trashedPhrase;
    if (moved == 0 && trashed == 0)
        return QStringLiteral("Nothing was moved");
    return QStringLiteral("Moved ") + trashedPhrase;
}

QString StatusLineModel::undoneText(int restored, int failed)
{
    QString text = QStringLiteral("Put back ") + CountText::files(restored) + QLatin1Char('.');
    if (failed > 0)
        text += QLatin1Char(' ') + QString::number(failed) + QStringLiteral(" were missing.");
    return text;
}

QString StatusLineModel::lastCleanText(const CleanRecord &record, const QDateTime &now)
{
    QString text = QStringLiteral("Last clean moved ") + CountText::files(record.moves.size());
    // The source is optional in a record; without it the sentence leaves out the folder. The name
    // is in the file system's encoding and is decoded for display.
    if (record.source)
        text += QStringLiteral(" from ") + QFile::decodeName(FileMover::fileName(*record.source));
    return text + QLatin1Char(' ') + RelativeDate::text(record.date, now);
}

QString StatusLineModel::text() const
{
    if (!m_cleaner)
        return {};
    const Status &status = m_cleaner->status();
    switch (state()) {
    case State::Cleaned:
        return summary(status.moved, status.trashed);
    case State::Undone:
        return undoneText(status.restored, status.failed);
    case State::LastClean:
        // The dereference relies on state(), which returns LastClean only when a record is
        // present.
        return lastCleanText(*m_cleaner->lastClean(), m_cleaner->clock().now());
    case State::Nothing:
        break;
    }
    return {};
}

QString StatusLineModel::failedText() const
{
    if (state() != State::Cleaned || m_cleaner->status().failed < 1)
        return {};
    // Begins with the dot because it is drawn straight after text().
    return middleDot + QString::number(m_cleaner->status().failed) + QStringLiteral(" couldn't be moved");
}

bool StatusLineModel::warning() const
{
    // Derived from the text itself, so the warning symbol and the failure count cannot disagree.
    return !failedText().isEmpty();
}

QString StatusLineModel::symbol() const
{
    switch (state()) {
    case State::Cleaned:
        return warning() ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill");
    case State::Undone:
        return QStringLiteral("arrow.uturn.backward.circle.fill");
    case State::LastClean:
    case State::Nothing:
        break;
    }
    return {};
}

bool StatusLineModel::showsUndo() const
{
    const State s = state();
    // A status of Cleaned needs a record too, or there would be nothing to undo. m_cleaner cannot
    // be null there, as state() returns Nothing without one.
    return (s == State::Cleaned && m_cleaner->lastClean()) || s == State::LastClean;
}

void StatusLineModel::undo()
{
    if (m_cleaner)
        m_cleaner->undo();
}
