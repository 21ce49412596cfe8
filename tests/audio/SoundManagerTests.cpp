/*
 * Drives SoundManager with fake players and a virtual clock, then checks the shipped clips and the
 * real player factory. The fixture's factory hands out players that write their starts, stops,
 * loops and volumes into one journal, by file name, and the tests compare that journal, the log
 * and the manager's own list of loops with what they expect. Each manager comes from make(), which
 * empties the journal's events after construction, so a test sees just the events it caused. Time
 * moves only when a test advances the clock, which makes the throttling windows exact.
 */
#include "audio/SoundManager.h"

#include "platform/SoundPlayback.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace ploxen;
using namespace std::chrono_literals;
using Owner = SoundManager::LoopOwner;

namespace {

// Every player made records what happens to it into one shared journal.
struct Journal {
    QStringList events;  // "play <file>", "stop <file>", "loop <file>"
    // Two players of the same file share one entry, so it holds the volume that was set last.
    // make() does not clear it.
    std::map<QString, float> volumes;  // by file
    std::map<QString, bool> playing;
};

// Keeps a reference to the journal, which must outlive the player. Whether it plays is kept for
// each player, so that a loop and a one-shot player of the same file do not answer for each other.
class RecordingPlayer final : public SoundPlayer {
public:
    RecordingPlayer(Journal& journal, QString file) : journal_(journal), file_(std::move(file)) {}
    void setVolume(float volume) override { journal_.volumes[file_] = volume; }
    void setLoopingForever(bool forever) override
    {
        // Switching looping off leaves no event, so the number of "loop" events tells how many
        // times a player was set to loop.
        if (forever) journal_.events.append("loop " + file_);
    }
    void play() override
    {
        journal_.events.append("play " + file_);
        playing_ = true;
    }
    void stop() override
    {
        journal_.events.append("stop " + file_);
        playing_ = false;
    }
    bool isPlaying() const override { return playing_; }

private:
    Journal& journal_;
    QString file_;
    bool playing_ = false;
};

class RecordingFactory final : public SoundPlayerFactory {
public:
    explicit RecordingFactory(Journal& journal) : journal_(journal) {}
    // Fails for the files named in `failing`, with a null player and a reason in *error. On
    // success *error is left untouched.
    std::unique_ptr<SoundPlayer> create(const QUrl& source, QString* error) override
    {
        if (failing.contains(source.fileName())) {
            *error = QStringLiteral("cannot decode");
            return nullptr;
        }
        // Just the file name is passed on, which is why events read "play pop.mp3" without a
        // folder.
        return std::make_unique<RecordingPlayer>(journal_, source.fileName());
    }
    QStringList failing;

private:
    Journal& journal_;
};

class SoundManagerTest : public ::testing::Test {
protected:
    // `missing` lists file names without extension that the resource lookup shall not find. The
    // manager gets plain pointers to the fixture's factory and clock, so it must not outlive the
    // fixture; the tests hold it in a local variable.
    std::unique_ptr<SoundManager> make(bool semanticGate = false, QStringList missing = {})
    {
        SoundManager::Services services;
        services.players = &factory;
        services.clock = &clock;
        services.semanticGateEnabled = semanticGate;
        // The list is captured by copy, because the callback is stored in the services and may run
        // after make() has returned.
        services.locateResource = [missing](const QString& file, const QString& ext) -> std::optional<QUrl> {
            if (missing.contains(file)) return std::nullopt;
            return QUrl(QStringLiteral("file:///sounds/") + file + '.' + ext);
        };
        auto manager = std::make_unique<SoundManager>(services);
        // Drops what construction recorded and what an earlier manager in the same test left
        // behind. Loops over several cases rely on this for their exact counts.
        journal.events.clear();
        return manager;
    }

    // Must come before the factory, which is built with a reference to it.
    Journal journal;
    RecordingFactory factory{journal};
    VirtualClock clock;
};

TEST_F(SoundManagerTest, ReplayOfTheSameSoundIsThrottledOthersAreNot)
{
    auto sounds = make();
    sounds->playAISearchResult();
    clock.advance(50ms);
    sounds->playAISearchResult();  // same "pop" 50 ms later: nothing
    sounds->playError();           // another sound: plays
    EXPECT_EQ(journal.events, (QStringList{"play pop.mp3", "play error-cancel.mp3"}));
}

TEST_F(SoundManagerTest, StopSoundTwiceWithAndWithoutTheSemanticGate)
{
    // The 200 ms gap is long enough for the ordinary replay throttle to let the second stop sound
    // through, so without the gate it plays twice. With the gate on, the same gap yields one play.
    for (bool gate : {false, true}) {
        auto sounds = make(gate);
        sounds->playStopSound();
        clock.advance(200ms);
        sounds->playStopSound();
        EXPECT_EQ(journal.events.count("play Sound-off.mp3"), gate ? 1 : 2) << gate;
    }
}

TEST_F(SoundManagerTest, StartSoundIsSuppressedRightAfterTheStartupSound)
{
    test::LogCapture log;
    auto sounds = make();
    // The start sound is set to another clip than the startup sound's startsound-1.mp3, so the
    // silence at 500 ms cannot come from the throttle on replaying the same clip.
    sounds->setSoundEffect(QStringLiteral("sound2"));
    sounds->playStartupSound();
    clock.advance(500ms);
    sounds->playStartSound();
    EXPECT_EQ(journal.events, QStringList{"play startsound-1.mp3"});
    const QString text = log.texts().join('\n');
    EXPECT_TRUE(text.contains("Suppressing start sound immediately after startup sound"));
    EXPECT_TRUE(text.contains("trigger=start_sound_suppressed reason=startup_proximity selected=sound2"));
    // Now 700 ms after the startup sound, and the start sound plays. The suppressed attempt at 500
    // ms did not begin a new waiting time.
    clock.advance(200ms);
    sounds->playStartSound();
    EXPECT_EQ(journal.events.last(), QStringLiteral("play startsound-2.mp3"));
}

TEST_F(SoundManagerTest, StartSoundGates)
{
    struct Case {
        QString effect;
        std::optional<SoundScope> disabled;
        QStringList expected;
    };
    // Each effect is tried against a scope that is switched off: "hmm" plays on with completion
    // off and is silent with recording off, while "sound3" falls silent with timerReminder off.
    const std::vector<Case> cases{
        {"none", std::nullopt, {}},
        {"sound3", SoundScope::timerReminder, {}},  // the clip's own scope is off
        {"sound3", std::nullopt, {"play startsound-3.mp3"}},
        {"hmm", SoundScope::completion, {"play hmm.m4a"}},
        {"hmm", SoundScope::recording, {}},
        {"unknown", std::nullopt, {}},  // no player: logged, nothing plays
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        auto sounds = make();
        sounds->setSoundEffect(c.effect);
        if (c.disabled) sounds->setScopeEnabled(*c.disabled, false);
        sounds->playStartSound();
        EXPECT_EQ(journal.events, c.expected) << qPrintable(c.effect);
        // The trace line is expected in every case, also where nothing plays.
        EXPECT_TRUE(log.texts().join('\n').contains("[BetaParity] trigger=start_sound path="));
    }
}

TEST_F(SoundManagerTest, WarningLogsEvenWhenItsClipIsSilenced)
{
    test::LogCapture log;
    auto sounds = make();
    // The warning's clip falls silent with this scope, yet the log line below must still appear.
    sounds->setScopeEnabled(SoundScope::completion, false);
    sounds->playWarning();
    EXPECT_TRUE(journal.events.isEmpty());
    EXPECT_TRUE(log.texts().join('\n').contains("[SoundManager] Playing warning sound"));
}

// The alarms of alerts that wait side by side: each owner holds the loop until it stops its own,
// and the clip sounds while any owner still holds it, once (one player), never doubled.
TEST_F(SoundManagerTest, AnAlarmRingsWhileAnyOfItsOwnersHoldsIt)
{
    // `play` chooses between playLoop and stopLoop. An empty owner means a loop that belongs to
    // nobody when playing, and every loop when stopping.
    struct Step {
        bool play;
        std::optional<Owner> owner;
    };
    const auto play = [](std::optional<Owner> owner) { return Step{true, owner}; };
    const auto stop = [](std::optional<Owner> owner) { return Step{false, owner}; };
    const std::optional<Owner> reminder = Owner::reminderDue, countdown = Owner::countdownDue, nobody = std::nullopt;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // What loopsPlaying() must return at the end: owner name to clip name, with "none" as the
        // key of a loop without an owner.
        std::map<QString, QString> ringing;
        // Players set looping over the whole case, not those still sounding: ringing again after
        // silence makes 2, though one rings at the end.
        int playersStarted;
    };
    // The clip's name in the sound table; its file is start-recording.mp3, the name under which
    // the journal lists it.
    const QString alarm = QStringLiteral("timerAlarm");
    const Case cases[] = {
        {"one owner asking twice: one loop, no restart", {play(reminder), play(reminder)}, {{"reminder-due", alarm}}, 1},
        {"a countdown finishing beside a reminder joins its alarm", {play(reminder), play(countdown)},
         {{"reminder-due", alarm}, {"countdown-due", alarm}}, 1},
        {"the countdown answered: the reminder's rings on", {play(reminder), play(countdown), stop(countdown)}, {{"reminder-due", alarm}}, 1},
        {"the reminder answered: the countdown's rings on", {play(reminder), play(countdown), stop(reminder)}, {{"countdown-due", alarm}}, 1},
        {"the other way round", {play(countdown), play(reminder), stop(reminder)}, {{"countdown-due", alarm}}, 1},
        {"both answered: silence", {play(countdown), play(reminder), stop(reminder), stop(countdown)}, {}, 1},
        {"an owner that holds nothing stops nothing", {play(countdown), stop(reminder)}, {{"countdown-due", alarm}}, 1},
        {"a loop of nobody is not an owner's to stop", {play(nobody), stop(reminder), stop(countdown)}, {{"none", alarm}}, 1},
        {"stopping without an owner ends every loop", {play(reminder), play(countdown), play(nobody), stop(nobody)}, {}, 1},
        {"rung again after silence: a new loop", {play(reminder), stop(reminder), play(reminder)}, {{"reminder-due", alarm}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sounds = make();
        for (const Step& step : c.steps) {
            if (step.play)
                sounds->playLoop(alarm, step.owner);
            else
                sounds->stopLoop(step.owner);
        }
        EXPECT_EQ(sounds->loopsPlaying(), c.ringing);
        EXPECT_EQ(journal.events.count("loop start-recording.mp3"), c.playersStarted);
        const qsizetype plays = journal.events.count("play start-recording.mp3");
        const qsizetype stops = journal.events.count("stop start-recording.mp3");
        // Starts minus stops is the number of players still sounding. For "rung again after
        // silence" that is 2 - 1 = 1; with both owners answered it is 1 - 1 = 0. A value of 2
        // would mean a doubled alarm.
        EXPECT_EQ(plays - stops, c.ringing.empty() ? 0 : 1) << "players sounding: " << journal.events.join(", ").toStdString();
    }
}

// One loop an owner: an owner asking for another clip lets its first one go, the others' ring on.
TEST_F(SoundManagerTest, AnOwnerAskingForAnotherClipLetsItsOldOneGo)
{
    auto sounds = make();
    sounds->playLoop(QStringLiteral("timerAlarm"), Owner::reminderDue);
    sounds->playLoop(QStringLiteral("timerAlarm"), Owner::countdownDue);
    // The reminder moves to the other clip, but the countdown still holds the alarm, so the
    // alarm's player goes on.
    sounds->playLoop(QStringLiteral("off"), Owner::reminderDue);
    EXPECT_EQ(sounds->loopsPlaying(),
              (std::map<QString, QString>{{"reminder-due", "off"}, {"countdown-due", "timerAlarm"}}));
    // Now the last holder of the alarm leaves it, which is what stops its player, once. Both
    // owners share the new clip from here.
    sounds->playLoop(QStringLiteral("off"), Owner::countdownDue);
    EXPECT_EQ(sounds->loopsPlaying(), (std::map<QString, QString>{{"reminder-due", "off"}, {"countdown-due", "off"}}));
    EXPECT_EQ(journal.events.count("stop start-recording.mp3"), 1) << "the alarm nobody holds any more still plays";
}

TEST_F(SoundManagerTest, DisablingTimerScopeOrMasterStopsTheAlarm)
{
    // Ways 0 and 1 must end the loops of both owners. Way 2 switches off an unrelated scope and is
    // the control: the alarm has to ring on.
    for (int way = 0; way < 3; ++way) {
        auto sounds = make();
        sounds->playLoop(QStringLiteral("timerAlarm"), Owner::reminderDue);
        sounds->playLoop(QStringLiteral("timerAlarm"), Owner::countdownDue);
        if (way == 0) sounds->setScopeEnabled(SoundScope::timerReminder, false);
        if (way == 1) sounds->setEnabled(false);
        if (way == 2) sounds->setScopeEnabled(SoundScope::meeting, false);
        EXPECT_EQ(!sounds->loopsPlaying().empty(), way == 2) << way;
    }
}

TEST_F(SoundManagerTest, VolumesAreClampedAndApplied)
{
    auto sounds = make();
    sounds->setOutputVolume(1.7f);
    EXPECT_EQ(sounds->outputVolumeScale(), 1.0f);
    sounds->setOutputVolume(-0.2f);
    EXPECT_EQ(sounds->outputVolumeScale(), 0.0f);
    // NaN compares false with both limits, so a clamp made of comparisons could let it through. It
    // is expected to give full volume.
    sounds->setOutputVolume(std::nanf(""));
    EXPECT_EQ(sounds->outputVolumeScale(), 1.0f);
    sounds->playLoop(QStringLiteral("timerAlarm"));
    // The loop already runs, so this also checks that a new volume reaches a sounding player. At a
    // scale of 0.5 the expected values correspond to clip levels of 0.5, 0.3 and 0.8.
    sounds->setOutputVolume(0.5f);
    EXPECT_FLOAT_EQ(journal.volumes["Sound-off.mp3"], 0.25f);
    EXPECT_FLOAT_EQ(journal.volumes["error-cancel.mp3"], 0.15f);
    EXPECT_FLOAT_EQ(journal.volumes["start-recording.mp3"], 0.4f);  // the loop's own player, set last
}

TEST_F(SoundManagerTest, MissingAndUndecodableClipsAreReportedAndSkipped)
{
    test::LogCapture log;
    // Set before make(), since players are created while the manager is built: hasPlayer() is
    // already false for this clip right after. The file belongs to the sound named meetingEnded.
    factory.failing = {QStringLiteral("done.mp3")};
    // The other way to lose a clip: the lookup finds no file for it, so the factory has nothing to
    // open. The two causes have different log lines.
    auto sounds = make(false, {QStringLiteral("error-cancel")});
    EXPECT_FALSE(sounds->hasPlayer("error"));
    EXPECT_FALSE(sounds->hasPlayer("meetingEnded"));
    EXPECT_TRUE(sounds->hasPlayer("pop"));
    sounds->playError();
    // A one-shot and a loop of the same absent sound are reported with different texts, and
    // neither reaches a player.
    sounds->playLoop(QStringLiteral("error"));
    const QString text = log.texts().join('\n');
    EXPECT_TRUE(text.contains("[SoundManager] ⚠️ Sound file not found: error-cancel.mp3"));
    EXPECT_TRUE(text.contains("[SoundManager] ❌ Failed to load meetingEnded: cannot decode"));
    EXPECT_TRUE(text.contains("[SoundManager] Sound not found: error"));
    EXPECT_TRUE(text.contains("[SoundManager] Loop sound not found: error"));
    EXPECT_TRUE(journal.events.isEmpty());
}

TEST(SoundResourcesTest, EveryClipOfTheTableShips)
{
    // Checks the real lookup, not the fixture's callback. A sound's name can differ from its
    // file's, so a failure prints the name from the table. EXPECT lets one run list every clip
    // that is absent.
    for (const auto& [name, file] : SoundManager::soundTable())
        EXPECT_TRUE(SoundManager::locateBundledResource(file.fileName, file.fileExtension).has_value())
            << qPrintable(name);
}

}  // namespace

namespace {

// Uses the real factory but plays nothing, so it checks creation alone: a shipped clip gives a
// player, and an absent file gives null with a reason.
TEST(PulseSoundPlayerFactoryTest, MakesPlayersForShippedClipsOnly)
{
    PulseSoundPlayerFactory factory;
    QString error;
    const auto url = SoundManager::locateBundledResource(QStringLiteral("pop"), QStringLiteral("mp3"));
    // Has to be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(url.has_value());
    EXPECT_NE(factory.create(*url, &error), nullptr);
    EXPECT_EQ(factory.create(QUrl(QStringLiteral("qrc:/sounds/absent.wav")), &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("no such file"));
}

}  // namespace
