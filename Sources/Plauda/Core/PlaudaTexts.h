#pragma once

#include "Actions.h"
#include "CueEngine.h"
#include "CueTypes.h"

#include <QString>
#include <QStringList>

// The words and small rules of Tappora's panel and tool row, apart from the views that lay them
// out, so each can be checked on its own.
namespace PlaudaTexts {

// "claps" or "snaps".
QString noun(CueSound sound);
// "Clap twice", "Snap 3 times".
QString rowTitle(CueSound sound, Gesture gesture);
QString sensitivityNote(Sensitivity sensitivity, CueSound sound);
// The names a gesture row offers after "Choose…": a chosen name that is no longer among the
// user's shortcuts stays first, so it is still shown as chosen.
QStringList shortcutEntries(const QString &current, const QStringList &shortcuts);
// What the row says when there are no shortcuts: where to put one.
QString noShortcuts(const QString &folder);
// "No actions yet", "1 action run", "2 actions run".
QString todayCount(qint64 count);
// Whether the note on muting during calls shows.
bool showsMicNote(CueAction doubleAction, CueAction tripleAction, bool pausesDuringCalls);

enum class Dot { Blue, Amber, Red, Grey };
Dot dot(CueEngine::Status::Kind status);

// The action that needs the media keys: the double gesture's when it sends one, else the triple's.
QString actionName(CueAction doubleAction, CueAction tripleAction);

// The tool's row, card and tally.
QString toolStatus(const CueEngine::Status &status, CueSound sound, bool micMutedByPlauda);

}
