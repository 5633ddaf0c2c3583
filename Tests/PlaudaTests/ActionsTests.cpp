/*
 * Checks the actions a cue can trigger: their stored names, the listing and launching of shortcut
 * files, and the media keys, display sleep and sound mute behind the performer. The shortcut tests
 * work on real files in a temporary folder, while processes, audio and keys are fakes that record
 * what reached them. Work handed to a worker finishes only when the test runs it, so results are
 * read after that step.
 */
#include "PerformerFakes.h"

#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "FakeDisplaySleep.h"
#include "FakeMediaKeys.h"
#include "FakeProcesses.h"
#include "FakeSettingsStore.h"
#include "QtPrinters.h"
#include "Worker.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(CueActionTest, RawValuesAreTheCaseNamesAndNothingElseReads)
{
    QStringList raws;
    for (const CueAction action : allCueActions) {
        raws.append(rawValue(action));
        EXPECT_EQ(cueActionFromRaw(rawValue(action)), action);
    }
    // The comparison is ordered, so moving a case within allCueActions fails here as well as
    // renaming one.
    EXPECT_EQ(raws, (QStringList{u"playPause"_s, u"nextTrack"_s, u"muteSound"_s, u"muteMic"_s, u"sleepDisplay"_s,
                                 u"shortcut"_s, u"nothing"_s}));
    // Matching is case sensitive, and an empty string gives no action instead of falling back to
    // Nothing.
    EXPECT_FALSE(cueActionFromRaw(u"PlayPause"_s));
    EXPECT_FALSE(cueActionFromRaw({}));
    EXPECT_EQ(title(CueAction::MuteMic), u"Mute/unmute mic"_s);
    EXPECT_EQ(symbol(CueAction::Shortcut), u"square.2.layers.3d"_s);
    EXPECT_TRUE(sendsMediaKey(CueAction::NextTrack));
    EXPECT_FALSE(sendsMediaKey(CueAction::MuteSound));
}

// A shortcuts folder with one executable of each kind the listing must tell apart.
class ShortcutsTest : public ::testing::Test
{
protected:
    ShortcutsTest()
    {
        folder = dir.filePath(u"Shortcuts"_s);
        QDir().mkpath(folder);
        make(u"Morning lights"_s, true);
        make(u"backup"_s, true);
        make(u"notes.txt"_s, false);
        make(u".hidden"_s, true);
        QDir(folder).mkdir(u"folder"_s);
        // This one lands beside the folder, not in it. It exists and is executable, so a refusal
        // of "../outside" can't be put down to a missing file.
        make(u"../outside"_s, true);
    }
    void make(const QString &name, bool executable)
    {
        QFile file(QDir(folder).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        file.close();
        // Only the owner's execute bit is added to the permissions the file already has, so
        // notes.txt differs from the runnable files in that bit alone.
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(ShortcutsTest, ListsTheExecutableFilesSortedOnAWorker)
{
    Shortcuts shortcuts(folder);
    Worker worker(u"test shortcuts"_s, 1, Worker::Mode::OnDemand);
    QObject receiver;
    std::optional<QStringList> names;
    shortcuts.list(worker, &receiver, [&](QStringList listed) { names = listed; });
    // The worker is on demand, so list() has only queued the read; the callback comes from
    // runPending().
    EXPECT_FALSE(names.has_value());
    worker.runPending();
    // Capitals sort before small letters, so "Morning lights" precedes "backup"; an order that
    // ignores case would swap them.
    EXPECT_EQ(names, (QStringList{u"Morning lights"_s, u"backup"_s}));
    EXPECT_TRUE(Shortcuts::read(dir.filePath(u"missing"_s)).isEmpty());
}

struct ShortcutNameCase
{
    const char *name;
    QString shortcut;
    bool runs;
};
class ShortcutNameTable : public ShortcutsTest, public ::testing::WithParamInterface<ShortcutNameCase> {};

TEST_P(ShortcutNameTable, RunsOnlyAPlainExecutableFileOfTheFolderWithNoArguments)
{
    FakeClock clock;
    FakeAudioSystem audio(clock);
    AudioDeviceControl control(audio);
    FakeSettingsStore store;
    PlaudaMicMuter mic(control, store);
    FakeMediaKeys keys;
    FakeDisplaySleep display;
    FakeProcesses processes;
    SystemActionPerformer performer(keys, display, processes, audio, Shortcuts(folder), mic);
    performer.runShortcut(GetParam().shortcut);
    if (GetParam().runs) {
        ASSERT_EQ(processes.started.size(), 1u);
        // The program is the full path inside the folder, so the launch doesn't depend on a search
        // path.
        EXPECT_EQ(processes.started[0].program, QDir(folder).filePath(GetParam().shortcut));
        EXPECT_TRUE(processes.started[0].args.isEmpty());
    } else {
        EXPECT_TRUE(processes.started.empty());
    }
}

// Refused names come in two kinds: those with no such file in the folder, and those that do name
// something but not a plain visible executable there. "backup --all" is taken whole as a file
// name, so it isn't split into the existing "backup" and an argument.
INSTANTIATE_TEST_SUITE_P(Cases, ShortcutNameTable,
                         ::testing::Values(ShortcutNameCase{"with_blank", u"Morning lights"_s, true},
                                           ShortcutNameCase{"plain", u"backup"_s, true},
                                           ShortcutNameCase{"empty", {}, false},
                                           ShortcutNameCase{"missing", u"nope"_s, false},
                                           ShortcutNameCase{"not_executable", u"notes.txt"_s, false},
                                           ShortcutNameCase{"hidden", u".hidden"_s, false},
                                           ShortcutNameCase{"dot_dot", u"../outside"_s, false},
                                           ShortcutNameCase{"parent", u".."_s, false},
                                           ShortcutNameCase{"absolute", u"/bin/sh"_s, false},
                                           ShortcutNameCase{"a_folder", u"folder"_s, false},
                                           ShortcutNameCase{"command_line", u"backup --all"_s, false}),
                         [](const auto &info) { return std::string(info.param.name); });

class PerformerTest : public ::testing::Test, protected PerformerFakes
{
protected:
    // The outer optional is empty if the callback never came; the inner one is empty if the mute
    // could not be changed. The callback writes to a local by reference, so settle() has to
    // deliver it before the return.
    std::optional<std::optional<bool>> toggleSound()
    {
        std::optional<std::optional<bool>> result;
        performer.toggleSoundMute([&](std::optional<bool> muted) { result = muted; });
        settle();
        return result;
    }
};

TEST_F(PerformerTest, FlipsTheDefaultOutputsMute)
{
    EXPECT_EQ(toggleSound(), std::optional<bool>(true));
    EXPECT_EQ(audio.snapshot().defaultSinkMute, true);
    EXPECT_EQ(toggleSound(), std::optional<bool>(false));
    EXPECT_EQ(audio.snapshot().defaultSinkMute, false);
}

TEST_F(PerformerTest, AnOutputWithoutAKnownMuteOrThatRefusesCannotBeMuted)
{
    // in_place makes an outer value holding an empty inner one: an answer came, and it was a
    // refusal.
    const std::optional<std::optional<bool>> refused{std::in_place};
    audio.failing.insert(u"speakers"_s);
    EXPECT_EQ(toggleSound(), refused);
    audio.update([](AudioSnapshot &snapshot) { snapshot.defaultSinkMute.reset(); });
    // The speakers still refuse writes from the step above, so the result alone would not tell the
    // two causes apart. The unchanged count shows that with an unknown mute state no write is
    // tried.
    const size_t writes = audio.writes.size();
    EXPECT_EQ(toggleSound(), refused);
    EXPECT_EQ(audio.writes.size(), writes);
}

TEST_F(PerformerTest, PressesKeysAndPutsTheDisplayToSleep)
{
    performer.send(MediaKey::Next);
    performer.send(MediaKey::Play);
    EXPECT_EQ(keys.pressed, (std::vector<MediaKey>{MediaKey::Next, MediaKey::Play}));
    performer.sleepDisplay();
    EXPECT_EQ(display.sleeps, 1);
    EXPECT_EQ(&performer.mic(), &mic);
}

}
