/*
 * Turns the engine's state and the user's choices into the wording, dot colours and small display
 * rules of the panel and the tool row. The functions keep no state: each result depends on the
 * arguments, apart from the home folder that noShortcuts() looks up.
 */
#include "PlaudaTexts.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

QString PlaudaTexts::noun(CueSound sound)
{
    return sound == CueSound::Snap ? u"snaps"_s : u"claps"_s;
}

QString PlaudaTexts::rowTitle(CueSound sound, Gesture gesture)
{
    return (sound == CueSound::Snap ? u"Snap"_s : u"Clap"_s) + (gesture == Gesture::Double ? u" twice"_s : u" 3 times"_s);
}

QString PlaudaTexts::sensitivityNote(Sensitivity sensitivity, CueSound sound)
{
    const QString word = noun(sound);
    switch (sensitivity) {
    case Sensitivity::Low:
        return u"Only loud, clear "_s + word + u" count. Fewer surprises in a noisy room."_s;
    case Sensitivity::Normal:
        // The noun opens the sentence here, so its first letter is raised: "claps" gives "Claps at
        // your desk count". This needs a noun that is not empty, which noun() ensures.
        return word.at(0).toUpper() + word.mid(1) + u" at your desk count; typing and single clicks don't."_s;
    case Sensitivity::High:
        return u"Softer "_s + word + u" from further away count too, with more chance of a stray trigger."_s;
    }
    return {};
}

// With "Lights" chosen and only "Music" in the list, the result is "Lights", "Music". An empty
// `current` means no choice and adds no entry.
QStringList PlaudaTexts::shortcutEntries(const QString &current, const QStringList &shortcuts)
{
    if (!current.isEmpty() && !shortcuts.contains(current))
        return QStringList{current} + shortcuts;
    return shortcuts;
}

QString PlaudaTexts::noShortcuts(const QString &folder)
{
    QString shown = QDir::cleanPath(folder);
    const QString home = QDir::homePath();
    // The slash in the test keeps a neighbour with a longer name from matching: with the home
    // /home/me, /home/me/x becomes ~/x, but /home/me2/x stays whole.
    if (shown.startsWith(home + u'/'))
        shown = u'~' + shown.mid(home.size());
    // The folder goes on a line of its own, so the note never breaks it in two.
    return u"No shortcuts yet. Put an executable script in\n"_s + shown + u'.';
}

QString PlaudaTexts::todayCount(qint64 count)
{
    // Zero has its own wording, and 1 alone takes the singular below.
    if (count == 0)
        return u"No actions yet"_s;
    return QString::number(count) + (count == 1 ? u" action run"_s : u" actions run"_s);
}

// One gesture set to mute is enough, but without the pause during calls the note stays hidden.
bool PlaudaTexts::showsMicNote(CueAction doubleAction, CueAction tripleAction, bool pausesDuringCalls)
{
    return (doubleAction == CueAction::MuteMic || tripleAction == CueAction::MuteMic) && pausesDuringCalls;
}

// Both pauses share amber. Being off or lacking the microphone falls through to grey, and so does
// a value outside the enumeration.
PlaudaTexts::Dot PlaudaTexts::dot(CueEngine::Status::Kind status)
{
    switch (status) {
    case CueEngine::Status::Listening:
        return Dot::Blue;
    case CueEngine::Status::PausedForCall:
    case CueEngine::Status::PausedLocked:
        return Dot::Amber;
    case CueEngine::Status::Failed:
        return Dot::Red;
    case CueEngine::Status::NeedsMic:
    case CueEngine::Status::MicDenied:
    case CueEngine::Status::Off:
        break;
    }
    return Dot::Grey;
}

// If neither action sends a media key, the triple's title still comes back, so the result has
// meaning only when one of them does.
QString PlaudaTexts::actionName(CueAction doubleAction, CueAction tripleAction)
{
    return title(sendsMediaKey(doubleAction) ? doubleAction : tripleAction);
}

QString PlaudaTexts::toolStatus(const CueEngine::Status &status, CueSound sound, bool micMutedByPlauda)
{
    // Checked before the engine's status, so a muted microphone hides even a failure in this line.
    if (micMutedByPlauda)
        return u"Your mic is muted by Tappora"_s;
    switch (status.kind) {
    case CueEngine::Status::PausedForCall:
        // Here the status text is only the part naming who holds the microphone, while for a
        // failure it is the whole line.
        return u"Paused while "_s + status.text + u" has the mic"_s;
    case CueEngine::Status::Failed:
        return status.text;
    case CueEngine::Status::NeedsMic:
        return u"Needs microphone access"_s;
    case CueEngine::Status::MicDenied:
        return u"Microphone access is off"_s;
    case CueEngine::Status::Off:
        return u"Not listening"_s;
    case CueEngine::Status::PausedLocked:
        return u"Paused while the screen is locked"_s;
    case CueEngine::Status::Listening:
        break;
    }
    return sound == CueSound::Snap ? u"Listening for snaps"_s : u"Listening for claps"_s;
}
